/*
 * Loads the built plug-in binary and drives it the way a VST3 host does, so a test can start it,
 * process blocks and move states in and out. HostedModule owns the module handle and every
 * interface pointer: its constructor brings them up step by step and stops at the first failure,
 * so a test must check ready() before anything else. A run goes from start() through the process
 * calls to stop(), and the destructor takes everything down in the reverse order. MemoryStream
 * carries states, while ParamChanges hands out one ParamQueue per parameter.
 */
#pragma once

// A small host on the bare VST3 interfaces that ship with JUCE, for tests of the built module:
// the module loaded with dlopen, one component and its controller connected, and the few host
// objects a process call and a saved state need. Parameter changes and streams are made before
// processing starts and never allocate while it runs.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>
#include <dlfcn.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// The VST3 interfaces are COM-style: objects go through release(), never delete.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace lvtest
{
using namespace Steinberg;

// Objects of the host live as long as the test: reference counts are not needed.
#define LV_FIXED_REFCOUNT                                  \
    uint32 PLUGIN_API addRef() override { return 1; }     \
    uint32 PLUGIN_API release() override { return 1; }

// Answers for the one interface an object implements and for FUnknown. No reference is added,
// because the host's objects have fixed counts; on a mismatch the out pointer is cleared, so a
// caller never sees a stale value.
template <typename Interface>
tresult queryOne (Interface* self, const TUID queried, void** obj)
{
    if (FUnknownPrivate::iidEqual (queried, Interface::iid) || FUnknownPrivate::iidEqual (queried, FUnknown::iid))
    {
        *obj = self;
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

struct HostApplication : Vst::IHostApplication
{
    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        // The loop stops once it has copied the terminating zero, so it never reads past the end
        // of the short text; 128 is the size of a String128.
        const char* text = "lv realtime host";
        for (int i = 0; i < 128; ++i)
            if ((name[i] = (Vst::TChar) text[i]) == 0)
                break;
        return kResultOk;
    }
    // This host makes no objects on request, messages included, so a plug-in that asks for one
    // gets null and a failure code.
    tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        return kResultFalse;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return queryOne<Vst::IHostApplication> (this, queried, obj); }
    LV_FIXED_REFCOUNT
};

// A growable byte stream for saved states, used only off the audio thread.
struct MemoryStream : IBStream, ISizeableStream
{
    MemoryStream() = default;
    explicit MemoryStream (std::vector<char> bytesToUse) : bytes (std::move (bytesToUse)) {}

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // A read near the end is shortened, not refused: with 10 bytes and position 8, a request
        // for 4 copies 2 and still returns kResultOk, so the caller must look at numBytesRead. The
        // floor of 0 covers a position left past the end after setStreamSize shrinks the stream.
        const auto n = (int32) std::max<int64> (0, std::min<int64> (numBytes, (int64) bytes.size() - position));
        std::memcpy (buffer, bytes.data() + position, (size_t) n);
        position += n;
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        // Writing overwrites in place and grows the stream only by what runs past the end: with 10
        // bytes and position 8, writing 4 gives 12 bytes.
        if ((int64) bytes.size() < position + numBytes)
            bytes.resize ((size_t) (position + numBytes));
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // Any mode other than set or current counts from the end, so a negative pos steps back
        // from there. The clamp below keeps the result between 0 and the size; a seek can't open a
        // gap.
        position = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? position + pos : (int64) bytes.size() + pos;
        position = std::max<int64> (0, std::min<int64> (position, (int64) bytes.size()));
        if (result != nullptr)
            *result = position;
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        *pos = position;
        return kResultOk;
    }
    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        size = (int64) bytes.size();
        return kResultOk;
    }
    tresult PLUGIN_API setStreamSize (int64 size) override
    {
        // The position is left alone; bytes added by growing are zero.
        bytes.resize ((size_t) size);
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
    {
        // The second base has to be answered here, since queryOne knows only one interface. The
        // cast moves the pointer to the ISizeableStream part of the object; FUnknown is resolved
        // through IBStream, because it is a base twice over.
        if (FUnknownPrivate::iidEqual (queried, ISizeableStream::iid))
        {
            *obj = static_cast<ISizeableStream*> (this);
            return kResultOk;
        }
        return queryOne<IBStream> (this, queried, obj);
    }
    LV_FIXED_REFCOUNT

    std::vector<char> bytes;
    int64 position = 0;
};

// Parameter changes in fixed storage, refilled before every block and never allocating.
struct ParamQueue : Vst::IParamValueQueue
{
    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return numPoints; }
    tresult PLUGIN_API getPoint (int32 index, int32& offset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= numPoints)
            return kResultFalse;
        offset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return kResultOk;
    }
    tresult PLUGIN_API addPoint (int32 offset, Vst::ParamValue value, int32& index) override
    {
        // A full queue refuses the ninth point instead of growing. Points are appended unsorted
        // and are read back in the order they were added.
        if (numPoints == (int32) points.size())
            return kResultFalse;
        index = numPoints;
        points[(size_t) numPoints++] = { offset, value };
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return queryOne<Vst::IParamValueQueue> (this, queried, obj); }
    LV_FIXED_REFCOUNT

    struct Point { int32 offset; Vst::ParamValue value; };
    Vst::ParamID id = 0;
    int32 numPoints = 0;
    std::array<Point, 8> points {};
};

struct ParamChanges : Vst::IParameterChanges
{
    // Only the count is reset. Old queues keep their contents until addParameterData hands them
    // out again and empties them. Without a call before each refill, the points of the last block
    // would still be there.
    void clear() { numQueues = 0; }

    int32 PLUGIN_API getParameterCount() override { return numQueues; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < numQueues ? &queues[(size_t) index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
    {
        // The out parameter doubles as the loop counter, so on a match it already holds the
        // queue's index. One id therefore never gets two queues; a second request returns the
        // first queue with its points intact.
        for (index = 0; index < numQueues; ++index)
            if (queues[(size_t) index].id == id)
                return &queues[(size_t) index];
        if (numQueues == (int32) queues.size())
            return nullptr;
        auto& q = queues[(size_t) (index = numQueues++)];
        q.id = id;
        q.numPoints = 0;
        return &q;
    }
    tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override { return queryOne<Vst::IParameterChanges> (this, queried, obj); }
    LV_FIXED_REFCOUNT

    int32 numQueues = 0;
    // Room for more than the eleven parameters that ready() expects. The array never moves, so
    // pointers to its queues stay valid while others are added.
    std::array<ParamQueue, 16> queues {};
};

// Null in gives null out, so lookups can be chained after a failed step. A pointer that is
// returned carries its own reference, which the caller must release.
template <typename Interface>
Interface* queryFrom (FUnknown* object)
{
    void* result = nullptr;
    return object != nullptr && object->queryInterface (Interface::iid, &result) == kResultOk ? static_cast<Interface*> (result)
                                                                                              : nullptr;
}

// The module with one component, its controller connected, as a host sets them up.
struct HostedModule
{
    HostedModule()
    {
        // RTLD_NOW makes a missing symbol fail here and not in the middle of a test; RTLD_LOCAL
        // keeps the module's symbols from resolving references in libraries loaded later.
        handle = dlopen (LV_PLUGIN_BINARY, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return;
        using Entry = bool (*) (void*);
        using GetFactory = IPluginFactory* (PLUGIN_API*) ();
        // The entry function has to run before the factory is asked for, and it is given the
        // handle from dlopen.
        if (auto entry = (Entry) dlsym (handle, "ModuleEntry"))
            entry (handle);
        if (auto getFactory = (GetFactory) dlsym (handle, "GetPluginFactory"))
            factory = getFactory();
        if (factory == nullptr)
            return;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            PClassInfo info;
            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
                component = create<Vst::IComponent> (info.cid);
        }
        if (component == nullptr || component->initialize (&host) != kResultOk)
            return;
        processor = queryFrom<Vst::IAudioProcessor> (component);

        TUID controllerId;
        // The component names the class of its controller, so the two always belong together.
        if (component->getControllerClassId (controllerId) == kResultOk)
            controller = create<Vst::IEditController> (controllerId);
        if (controller == nullptr || controller->initialize (&host) != kResultOk)
            return;

        componentPoint = queryFrom<Vst::IConnectionPoint> (component);
        controllerPoint = queryFrom<Vst::IConnectionPoint> (controller);
        if (componentPoint == nullptr || controllerPoint == nullptr)
            return;
        // Each side is told about the other, since a connection point only learns of the peer
        // passed to its own connect().
        componentPoint->connect (controllerPoint);
        controllerPoint->connect (componentPoint);

        // The controller starts from the component's current state, so that both hold the same
        // values before parameters are read.
        auto state = saveState();
        controller->setComponentState (&state);

        for (int32 i = 0; i < controller->getParameterCount(); ++i)
        {
            Vst::ParameterInfo info {};
            controller->getParameterInfo (i, info);
            std::string title;
            for (int c = 0; c < 128 && info.title[c] != 0; ++c)
                title += (char) info.title[c];
            // The plug-in's own parameter and the host bypass are both titled "Bypass". A separate
            // key keeps both in the map; with one key there would be 10 entries and ready() would
            // fail.
            paramIds[(info.flags & Vst::ParameterInfo::kIsBypass) != 0 ? "host bypass" : title] = info.id;
        }
    }

    ~HostedModule()
    {
        if (processor != nullptr)
            stop();
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
        }
        // These three came from queryFrom and hold extra references, which go before the objects
        // behind them are terminated.
        for (FUnknown* object : { (FUnknown*) componentPoint, (FUnknown*) controllerPoint, (FUnknown*) processor })
            if (object != nullptr)
                object->release();
        if (controller != nullptr)
        {
            controller->terminate();
            controller->release();
        }
        if (component != nullptr)
        {
            component->terminate();
            component->release();
        }
        if (factory != nullptr)
            factory->release();
        if (handle != nullptr)
        {
            // The module's exit function runs after the last release and before dlclose, while its
            // code is still mapped.
            if (auto exit = (bool (*)()) dlsym (handle, "ModuleExit"))
                exit();
            dlclose (handle);
        }
    }

    template <typename Interface>
    Interface* create (const TUID cid)
    {
        void* object = nullptr;
        return factory->createInstance (cid, Interface::iid, &object) == kResultOk ? static_cast<Interface*> (object) : nullptr;
    }

    // The parameter map is filled last, so its size also shows that connecting and the state
    // transfer were reached.
    bool ready() const { return processor != nullptr && controller != nullptr && paramIds.size() == 11; }

    MemoryStream saveState()
    {
        MemoryStream s;
        component->getState (&s);
        // Rewound, so that the stream can be passed straight to a call that reads it; otherwise
        // reading would begin at the end.
        s.seek (0, IBStream::kIBSeekSet, nullptr);
        return s;
    }

    // Buses, rate and block size, then activation, as a host sets up a run.
    bool start (double sampleRate, int32 maxBlock, int numChannels)
    {
        Vst::SpeakerArrangement layout = numChannels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxBlock, sampleRate };
        // The order matters: buses and setup are settled while the component is inactive, then it
        // is activated, then processing starts. The first failure ends the chain and returns
        // false, leaving the earlier steps in effect.
        return processor->setBusArrangements (&layout, 1, &layout, 1) == kResultTrue
            && component->activateBus (Vst::kAudio, Vst::kInput, 0, true) == kResultOk
            && component->activateBus (Vst::kAudio, Vst::kOutput, 0, true) == kResultOk
            && processor->setupProcessing (setup) == kResultTrue
            && component->setActive (true) == kResultOk
            && processor->setProcessing (true) == kResultTrue;
    }

    void stop()
    {
        // The reverse of how start() ends: processing is switched off before the component is
        // deactivated.
        processor->setProcessing (false);
        component->setActive (false);
    }

    void* handle = nullptr;
    HostApplication host;
    IPluginFactory* factory = nullptr;
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    Vst::IConnectionPoint* componentPoint = nullptr;
    Vst::IConnectionPoint* controllerPoint = nullptr;
    std::map<std::string, Vst::ParamID> paramIds;
};


} // namespace lvtest
