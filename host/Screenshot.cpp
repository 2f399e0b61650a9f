// screenshot: opens the plug-in's editor through the bundle, lets it run, and saves the window.
//
//   lvhost screenshot BUNDLE --out OUT.png [--state FILE] [--after-ms N] [--scale S] [--play]

#include "HostCommon.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <iostream>
#include <time.h>

#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>
 #include <X11/Xutil.h>
#elif JUCE_WINDOWS
 #ifndef NOMINMAX
  #define NOMINMAX
 #endif
 #include <windows.h>
#endif

namespace lvhost
{
namespace
{

struct ScreenshotOptions
{
    juce::String bundle, out, state;
    int afterMs = 500;
    float scale = 1.0f;
    bool play = false;
};

ScreenshotOptions parseOptions (const juce::StringArray& args)
{
    const char* usage = "usage: lvhost screenshot BUNDLE --out OUT.png [--state FILE] [--after-ms N] [--scale S] [--play]";

    if (args.size() < 2 || args[1].startsWith ("--"))
        throw Failure (usage);

    ScreenshotOptions options;
    options.bundle = args[1];

    for (int i = 2; i < args.size(); i += 2)
    {
        const auto& name = args[i];

        if (name == "--play")
        {
            options.play = true;
            --i; // a flag: no value follows
            continue;
        }

        if (i + 1 >= args.size())
            throw Failure ("missing value after " + name.toStdString());

        const auto& value = args[i + 1];

        if (name == "--out")
            options.out = value;
        else if (name == "--state")
            options.state = value;
        else if (name == "--after-ms")
        {
            if (value.isEmpty() || ! value.containsOnly ("0123456789") || value.length() > 7)
                throw Failure ("--after-ms needs a whole number of milliseconds, not " + value.toStdString());
            options.afterMs = value.getIntValue();
        }
        else if (name == "--scale")
        {
            // The host display's scale: 1 is 100 %.
            const auto scale = value.getFloatValue();
            if (value.isEmpty() || ! value.containsOnly ("0123456789.") || ! (scale >= 0.5f && scale <= 4.0f))
                throw Failure ("--scale needs a factor from 0.5 to 4, not " + value.toStdString());
            options.scale = scale;
        }
        else
            throw Failure ("unknown argument: " + name.toStdString());
    }

    if (options.out.isEmpty())
        throw Failure ("screenshot needs --out OUT.png");

    return options;
}

#if JUCE_LINUX || JUCE_BSD
// The plug-in paints into its own X child window, out of reach of the host's component
// snapshot; the X server's copy of the window (children included) is the real picture.
juce::Image readWindow (::Window window, int width, int height)
{
    ::Display* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        throw Failure ("cannot open the X display");

    XSync (display, False);
    XImage* ximage = XGetImage (display, window, 0, 0, (unsigned int) width, (unsigned int) height, AllPlanes, ZPixmap);

    if (ximage == nullptr)
    {
        XCloseDisplay (display);
        throw Failure ("cannot read the editor window back from the X server");
    }

    const auto channel = [] (unsigned long pixel, unsigned long mask) -> juce::uint8
    {
        if (mask == 0)
            return 0;
        int shift = 0;
        while (((mask >> shift) & 1) == 0)
            ++shift;
        const auto maxValue = mask >> shift;
        return (juce::uint8) (((pixel & mask) >> shift) * 255 / maxValue);
    };

    juce::Image image (juce::Image::RGB, width, height, false);

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto pixel = XGetPixel (ximage, x, y);
            image.setPixelAt (x, y, juce::Colour (channel (pixel, ximage->red_mask),
                                                  channel (pixel, ximage->green_mask),
                                                  channel (pixel, ximage->blue_mask)));
        }

    XDestroyImage (ximage);
    XCloseDisplay (display);
    return image;
}
#elif JUCE_WINDOWS
// JUCE's Windows peer repaints only on DXGI vblanks, which Wine never delivers, and a component
// snapshot cannot see the plug-in's own child window. So the window tree is redrawn at once,
// its paint messages are dispatched, and its area is copied from the screen.
juce::Image readWindow (HWND window, int width, int height)
{
    RedrawWindow (window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);

    for (const auto end = juce::Time::getMillisecondCounter() + 200; juce::Time::getMillisecondCounter() < end;)
    {
        MSG message;
        while (PeekMessageW (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageW (&message);
        }
        Sleep (10);
    }

    POINT origin {};
    ClientToScreen (window, &origin);

    HDC screen = GetDC (nullptr);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const bool copied = bitmap != nullptr && SelectObject (memory, bitmap) != nullptr
                        && BitBlt (memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);

    juce::Image image (juce::Image::RGB, width, height, false);
    if (copied)
    {
        const auto* pixels = static_cast<const juce::uint8*> (bits);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto* p = pixels + ((size_t) y * (size_t) width + (size_t) x) * 4; // B, G, R, unused
                image.setPixelAt (x, y, juce::Colour (p[2], p[1], p[0]));
            }
    }

    if (bitmap != nullptr)
        DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (nullptr, screen);

    if (! copied)
        throw Failure ("cannot copy the editor window from the screen");

    return image;
}
#endif

// Plays the test signal through the instance in real time, block by block on a thread of its
// own as a host's audio thread does, and measures the CPU time that costs, so that what the
// editor costs while audio plays can be told apart from it.
struct AudioPlayer : juce::Thread
{
    static constexpr double kRate = 48000.0;
    static constexpr int kBlock = 512;

    explicit AudioPlayer (juce::AudioProcessor& p) : juce::Thread ("lvhost audio"), plugin (p) {}
    ~AudioPlayer() override { stopThread (2000); }

    void run() override
    {
        const auto signal = makeTestSignal (kRate);
        juce::AudioBuffer<float> buffer (2, kBlock);
        juce::MidiBuffer midi;
        int position = 0;
        auto due = juce::Time::getMillisecondCounterHiRes();

        while (! threadShouldExit())
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    buffer.setSample (ch, i, signal.getSample (ch, (position + i) % signal.getNumSamples()));
            position = (position + kBlock) % signal.getNumSamples();

            plugin.processBlock (buffer, midi);

            due += 1000.0 * kBlock / kRate;
            const auto wait = due - juce::Time::getMillisecondCounterHiRes();
            if (wait > 1.0)
                juce::Thread::sleep ((int) wait);
        }

       #if JUCE_LINUX || JUCE_BSD
        timespec used {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &used);
        cpuSeconds = (double) used.tv_sec + 1.0e-9 * (double) used.tv_nsec;
       #endif
    }

    juce::AudioProcessor& plugin;
    std::atomic<double> cpuSeconds { -1.0 };
};

// Fires once after the wait, grabs the window and ends the message loop.
struct CaptureTimer : juce::Timer
{
    explicit CaptureTimer (juce::Component& windowToRead) : window (windowToRead) {}

    void timerCallback() override
    {
        stopTimer();

        try
        {
            auto* peer = window.getPeer();
            if (peer == nullptr)
                throw Failure ("the editor window did not open");

           #if JUCE_LINUX || JUCE_BSD
            image = readWindow ((::Window) (juce::pointer_sized_uint) peer->getNativeHandle(),
                                window.getWidth(), window.getHeight());
           #elif JUCE_WINDOWS
            image = readWindow ((HWND) peer->getNativeHandle(), window.getWidth(), window.getHeight());
           #else
            image = window.createComponentSnapshot (window.getLocalBounds());
           #endif
        }
        catch (const Failure& f)
        {
            error = f.what();
        }

        juce::MessageManager::getInstance()->stopDispatchLoop();
    }

    juce::Component& window;
    juce::Image image;
    std::string error;
};

} // namespace

int runScreenshot (const juce::StringArray& args)
{
    const auto options = parseOptions (args);
    const auto outFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.out);

    juce::MemoryBlock state;
    if (options.state.isNotEmpty())
        state = readStateFile (juce::File::getCurrentWorkingDirectory().getChildFile (options.state));

    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        throw Failure ("screenshot needs an X display (run it under scripts/with-xvfb.sh)");

    auto plugin = loadPlugin (options.bundle, 48000.0, 512);

    if (! state.isEmpty())
        applyPluginState (*plugin, state);

    plugin->prepareToPlay (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
        throw Failure ("the plug-in has no editor");

    editor->setTopLeftPosition (0, 0);
    editor->setVisible (true);
    editor->addToDesktop (0);

    // As a host on a scaled display does: the plug-in is told the content scale and the
    // window takes the size the plug-in then asks for.
    if (options.scale != 1.0f)
        editor->setScaleFactor (options.scale);

    AudioPlayer player (*plugin);
    if (options.play)
        player.startThread (juce::Thread::Priority::highest);

    CaptureTimer capture (*editor);
    capture.startTimer (juce::jmax (1, options.afterMs));
    juce::MessageManager::getInstance()->runDispatchLoop();
    player.stopThread (2000);

    plugin->editorBeingDeleted (editor.get());
    editor.reset();
    plugin->releaseResources();

    if (! capture.error.empty())
        throw Failure (capture.error);

    outFile.deleteFile();
    juce::FileOutputStream stream (outFile);
    juce::PNGImageFormat png;

    if (! stream.openedOk() || ! png.writeImageToStream (capture.image, stream))
        throw Failure ("cannot write " + outFile.getFullPathName().toStdString());

    std::cout << "wrote " << outFile.getFullPathName() << " (" << capture.image.getWidth() << " x "
              << capture.image.getHeight() << ")\n";
    if (options.play && player.cpuSeconds >= 0.0)
        std::cout << "audio thread CPU: " << player.cpuSeconds << " s\n";
    return 0;
}

} // namespace lvhost
