# JUCE 7.0.5's VST3 client allocates on the audio thread on every process call:
# ClientBufferMapperData::setUpInputChannels in juce_VST3Common.h copies each input bus's channel
# mapping by value, and the copy holds a std::vector. Later JUCE versions take it by reference.
# We carry that one-line fix: the header is copied into the build tree under its own relative
# path, patched there, and that folder goes ahead of JUCE's modules on the include path of the
# plug-in's targets. The client includes it with angle brackets and the header includes nothing
# itself, so the patched copy is the one compiled. (JUCE's hosting code includes it with quotes,
# relative to itself, but the plug-in does not build the hosting code.)

set(_lv_vst3common_rel "juce_audio_processors/format_types/juce_VST3Common.h")
set(_lv_vst3common_src "${LV_JUCE_MODULE_DIR}/${_lv_vst3common_rel}")
set(_lv_patched_dir "${CMAKE_BINARY_DIR}/juce_patched")
set(_lv_vst3common_from "const auto mapping = map[busIndex];")
set(_lv_vst3common_to "const auto& mapping = map[busIndex];")

if(NOT EXISTS "${_lv_vst3common_src}")
    message(FATAL_ERROR "JUCE's ${_lv_vst3common_rel} is not at ${_lv_vst3common_src}: the JUCE version changed, "
                        "check whether the VST3 client allocation fix in ${CMAKE_CURRENT_LIST_FILE} is still needed.")
endif()

file(READ "${_lv_vst3common_src}" _lv_vst3common_text)
string(FIND "${_lv_vst3common_text}" "${_lv_vst3common_from}" _lv_found)
if(_lv_found EQUAL -1)
    message(FATAL_ERROR "'${_lv_vst3common_from}' is not in ${_lv_vst3common_src}: the JUCE version changed, "
                        "check whether the VST3 client allocation fix in ${CMAKE_CURRENT_LIST_FILE} is still needed.")
endif()
string(REPLACE "${_lv_vst3common_from}" "${_lv_vst3common_to}" _lv_vst3common_text "${_lv_vst3common_text}")

# (CMake reads the header without its CR line ends; the compiler does not mind.)
# Rewritten only when it changes, so a configure does not rebuild the client; a new JUCE header
# reruns the configure.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_lv_vst3common_src}")
file(WRITE "${_lv_patched_dir}/${_lv_vst3common_rel}.new" "${_lv_vst3common_text}")
file(COPY_FILE "${_lv_patched_dir}/${_lv_vst3common_rel}.new" "${_lv_patched_dir}/${_lv_vst3common_rel}" ONLY_IF_DIFFERENT)
file(REMOVE "${_lv_patched_dir}/${_lv_vst3common_rel}.new")

foreach(_lv_target IN ITEMS LurrenVimbo LurrenVimbo_VST3)
    target_include_directories(${_lv_target} BEFORE PRIVATE "${_lv_patched_dir}")
endforeach()
