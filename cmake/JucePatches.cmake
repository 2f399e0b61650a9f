# Fixes to JUCE 7.0.5's VST3 client, applied at configure time. Each patched file is copied from
# JUCE's modules to the same relative path under LV_JUCE_PATCHED_DIR and edited there; JUCE's own
# files are never touched. A text that is no longer found stops the configure: JUCE changed, and
# the fix must be looked at again.

set(LV_JUCE_PATCHED_DIR "${CMAKE_BINARY_DIR}/juce_patched")

# lv_patch_juce_file(<path under JUCE's modules> [<from> <to>]...)
# Each <from> must occur exactly once and becomes <to>; with no pairs the file is copied as it is.
# Line ends are read as LF, so texts spanning lines are written with plain newlines.
function(lv_patch_juce_file rel)
    set(src "${LV_JUCE_MODULE_DIR}/${rel}")
    set(dst "${LV_JUCE_PATCHED_DIR}/${rel}")
    if(NOT EXISTS "${src}")
        message(FATAL_ERROR "JUCE's ${rel} is not at ${src}: the JUCE version changed, "
                            "check whether the fix in ${CMAKE_CURRENT_FUNCTION_LIST_FILE} is still needed.")
    endif()

    file(READ "${src}" text)
    string(REPLACE "\r\n" "\n" text "${text}")

    # The texts are read by index: they hold semicolons, which ARGN would split on.
    math(EXPR odd "${ARGC} % 2")
    if(NOT odd)
        message(FATAL_ERROR "lv_patch_juce_file(${rel}): a text to find has no replacement")
    endif()
    set(i 1)
    while(i LESS ARGC)
        math(EXPR j "${i} + 1")
        set(from "${ARGV${i}}")
        string(FIND "${text}" "${from}" first)
        string(FIND "${text}" "${from}" again REVERSE)
        if(first EQUAL -1 OR NOT first EQUAL again)
            message(FATAL_ERROR "This text is not in ${src} exactly once: the JUCE version changed, "
                                "check whether the fix in ${CMAKE_CURRENT_FUNCTION_LIST_FILE} is still needed.\n${from}")
        endif()
        string(REPLACE "${from}" "${ARGV${j}}" text "${text}")
        math(EXPR i "${i} + 2")
    endwhile()

    # Written only when it changes, so a configure does not rebuild the client; a new JUCE file
    # reruns the configure.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${src}")
    set(old "")
    if(EXISTS "${dst}")
        file(READ "${dst}" old)
    endif()
    if(NOT old STREQUAL text)
        file(WRITE "${dst}" "${text}")
    endif()
endfunction()

# Real-time fix: ClientBufferMapperData::setUpInputChannels copies each input bus's channel
# mapping by value, and the copy holds a std::vector, so every process call allocates. Later JUCE
# versions take it by reference. The client includes this header with angle brackets and the
# header includes nothing itself, so the copy ahead on the include path is the one compiled.
# (JUCE's hosting code includes it relative to itself, but the plug-in does not build that.)
lv_patch_juce_file(juce_audio_processors/format_types/juce_VST3Common.h
    "const auto mapping = map[busIndex];"
    "const auto& mapping = map[busIndex];")
foreach(_lv_target IN ITEMS LurrenVimbo LurrenVimbo_VST3)
    target_include_directories(${_lv_target} BEFORE PRIVATE "${LV_JUCE_PATCHED_DIR}")
endforeach()

# Hostile saved states: JuceVST3Component::setStateInformation reads the size of JUCE's private
# section from the end of the host's data and never checks it against the data, so a large size
# underflows the remaining size and the client reads far outside the buffer before the plug-in
# sees anything. A size that does not fit now means the data carries no private section, as data
# without the identifier; valid states from JUCE's writer always fit. The section itself went to
# ValueTree::readFromData, which recurses without limit and trusts its counts; JUCE only ever
# writes one of two trees there (Bypass true or false), so only those exact bytes are accepted and
# anything else is ignored. The wrapper is included by juce_audio_plugin_client_VST3.cpp relative
# to itself, so both are copied; the copy of that file replaces JUCE's in the VST3 client's
# sources, and -iquote lets the wrapper's other relative includes find JUCE's own files.
#
# Host values: a normalised value of NaN or infinity from the host, in the process call's
# parameter changes or the controller's setParamNormalized, went on to the parameter (jlimit
# lets NaN through) and from there into the saved state as "nan", which the next session cannot
# read. Such a value is now ignored and the parameter keeps its last one; the string-to-value call
# reports failure rather than give one. A finite value is limited to 0..1 before it is narrowed
# to a float, as the controller already does.
lv_patch_juce_file(juce_audio_plugin_client/VST3/juce_VST3_Wrapper.cpp
[[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);
                size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                if (privateDataSize > 0)
                    setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                size -= sizeof (uint64);
]]
[[
                privateDataSize = ByteOrder::swapIfBigEndian (privateDataSize);

                // Room for the zero int64 and the data in front of the size.
                const auto room = size - jucePrivDataIdentifierSize - sizeof (uint64);

                if (room >= sizeof (uint64) && privateDataSize <= room - sizeof (uint64))
                {
                    size -= privateDataSize + jucePrivDataIdentifierSize + sizeof (uint64);

                    if (privateDataSize > 0)
                        setJucePrivateStateInformation (buffer + size, static_cast<int> (privateDataSize));

                    size -= sizeof (uint64);
                }
]]
[[
                auto privateData = ValueTree::readFromData (data, static_cast<size_t> (sizeInBytes));
                setBypassed (static_cast<bool> (privateData.getProperty ("Bypass", var (false))));
]]
[[
                for (const bool bypassed : { false, true })
                {
                    MemoryOutputStream written;
                    ValueTree privateData (kJucePrivateDataIdentifier);
                    privateData.setProperty ("Bypass", var (bypassed), nullptr);
                    privateData.writeToStream (written);

                    if (written.getDataSize() == static_cast<size_t> (sizeInBytes)
                         && std::memcmp (written.getData(), data, written.getDataSize()) == 0)
                        setBypassed (bypassed);
                }
]]
[[
        bool setNormalized (Vst::ParamValue v) override
        {
            v = jlimit (0.0, 1.0, v);
]]
[[
        bool setNormalized (Vst::ParamValue v) override
        {
            if (! std::isfinite (v))
                return false;

            v = jlimit (0.0, 1.0, v);
]]
[[
                outValueNormalized = param.getValueForText (getStringFromVstTChars (text));
                return true;
]]
[[
                const auto value = param.getValueForText (getStringFromVstTChars (text));

                if (! std::isfinite (value))
                    return false;

                outValueNormalized = value;
                return true;
]]
[[
                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                        setValueAndNotifyIfChanged (*param, (float) change->value);
]]
[[
                    if (auto* param = comPluginInstance->getParamForVSTParamID (vstParamID))
                        if (std::isfinite (change->value))
                            setValueAndNotifyIfChanged (*param, (float) jlimit (0.0, 1.0, change->value));
]])
lv_patch_juce_file(juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp)

set(_lv_client_src "${LV_JUCE_MODULE_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
set(_lv_client_copy "${LV_JUCE_PATCHED_DIR}/juce_audio_plugin_client/juce_audio_plugin_client_VST3.cpp")
get_target_property(_lv_client_target juce::juce_audio_plugin_client_VST3 ALIASED_TARGET)
get_target_property(_lv_client_sources ${_lv_client_target} INTERFACE_SOURCES)
list(FIND _lv_client_sources "${_lv_client_src}" _lv_found)
if(_lv_found EQUAL -1)
    message(FATAL_ERROR "${_lv_client_src} is not a source of ${_lv_client_target}: the JUCE version changed, "
                        "check whether the saved state fix in ${CMAKE_CURRENT_LIST_FILE} is still needed.")
endif()
list(REMOVE_AT _lv_client_sources ${_lv_found})
list(INSERT _lv_client_sources ${_lv_found} "${_lv_client_copy}")
set_property(TARGET ${_lv_client_target} PROPERTY INTERFACE_SOURCES "${_lv_client_sources}")
set_property(SOURCE "${_lv_client_copy}" APPEND PROPERTY COMPILE_OPTIONS
             -iquote "${LV_JUCE_MODULE_DIR}/juce_audio_plugin_client/VST3")
