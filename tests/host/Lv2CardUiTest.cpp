#include "HostedFormats.h"

#include <gtest/gtest.h>
#include <juce_events/native/juce_EventLoopInternal_linux.h>

#include <cstdio>
#include <cstdlib>

// The card as the LV2 UI, shown by the framework's own LV2 host in a real X window: a click on the
// card reaches the host's port, a port change from the host reaches the card, and neither comes back
// as an echo. The pointer is driven and the screen read with xdotool and ImageMagick, as a user's
// desktop would be.
namespace
{
    bool haveTool (const char* name)
    {
        return std::system ((std::string ("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
    }

    // The colour of one screen pixel, as 0xRRGGBB.
    juce::uint32 screenPixel (juce::Point<int> p)
    {
        const auto command = "import -silent -window root -crop 1x1+" + std::to_string (p.x) + "+" + std::to_string (p.y)
                           + " -depth 8 rgb:- | od -An -tx1";
        std::unique_ptr<FILE, decltype (&pclose)> pipe (popen (command.c_str(), "r"), &pclose);
        unsigned r = 0, g = 0, b = 0;
        if (pipe == nullptr || std::fscanf (pipe.get(), "%x %x %x", &r, &g, &b) != 3)
            return 0xffffffff;
        return (r << 16) | (g << 8) | b;
    }

    bool looksLit (juce::uint32 rgb) { return ((rgb >> 16) & 0xff) > 0xc0 && ((rgb >> 8) & 0xff) > 0x90 && (rgb & 0xff) < 0x80; }
    bool looksDark (juce::uint32 rgb) { return ((rgb >> 16) & 0xff) < 0x60 && ((rgb >> 8) & 0xff) < 0x60 && (rgb & 0xff) < 0x60; }

    struct CountingListener : juce::AudioProcessorParameter::Listener
    {
        int changes = 0;
        void parameterValueChanged (int, float) override { ++changes; }
        void parameterGestureChanged (int, bool) override {}
    };

    // The framework's own loop hears of X events only when the display's socket turns readable, but
    // Xlib reads ahead: events it has already taken off the socket wait in its own queue until some
    // later event arrives. On a loaded machine the host's window could sit unpainted for good (a
    // pointer crossing it set it going). Every callback also runs once unasked; each returns at once
    // when it has nothing, the X one asking Xlib rather than the socket.
    void pump (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
        for (const int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
            juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (fd);
    }

    // What a failure needs to be understood where nobody can look at the screen: the visible windows'
    // places and sizes, the average colour over the card's area, and a picture of the whole screen.
    std::string describeScreen (juce::Rectangle<int> card)
    {
        const auto shot = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("orvane-lv2-card-ui.png");
        const auto command = "xdotool search --onlyvisible --name '' getwindowgeometry %@ 2>&1 | grep -v Screen; "
                             "import -silent -window root " + shot.getFullPathName().toStdString() + " && convert "
                           + shot.getFullPathName().toStdString() + " -crop " + std::to_string (card.getWidth()) + "x"
                           + std::to_string (card.getHeight()) + "+" + std::to_string (card.getX()) + "+"
                           + std::to_string (card.getY()) + " -resize 1x1! -depth 8 -format 'card area average: %[pixel:p{0,0}]' info:";
        std::string text = "screen saved as " + shot.getFullPathName().toStdString() + "\n";
        std::unique_ptr<FILE, decltype (&pclose)> pipe (popen (command.c_str(), "r"), &pclose);
        char line[256];
        while (pipe != nullptr && std::fgets (line, sizeof (line), pipe.get()) != nullptr)
            text += line;
        return text;
    }

    // Runs blocks and dispatches messages until the condition holds or the time passes: a sanitized
    // build on a busy machine can take seconds to show a window.
    template <typename RunBlock, typename Condition>
    bool within (int milliseconds, RunBlock&& runBlock, Condition&& condition)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            runBlock();
        }
        return true;
    }

    template <typename RunBlock, typename Condition>
    bool within10s (RunBlock&& runBlock, Condition&& condition)
    {
        return within (10000, runBlock, condition);
    }
}

TEST (Lv2CardUi, ACardClickReachesThePortAndAPortChangeReachesTheCard)
{
    if (std::getenv ("DISPLAY") == nullptr || ! haveTool ("xdotool") || ! haveTool ("import"))
        GTEST_SKIP() << "needs a display, xdotool and ImageMagick";

    juce::AudioPluginFormatManager manager;
    auto plugin = loadHosted (manager, hostedFormats[1]);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto runBlock = [&]
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
        pump (20);
    };
    const auto runBlocks = [&] (int n)
    {
        for (int i = 0; i < n; ++i)
            runBlock();
    };

    auto* power = hostedParameterNamed (*plugin, "Power");
    ASSERT_NE (power, nullptr);
    CountingListener heard;
    power->addListener (&heard);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    runBlocks (15);

    // The power switch's pill (left of its word) on a card at its natural size: gold while on.
    ASSERT_EQ (editor->getWidth(), 440);
    const auto pill = editor->getScreenPosition() + juce::Point<int> (92, 561);
    // The first showing waits longer: a loaded machine can take a while to map and paint a new window.
    ASSERT_TRUE (within (30000, runBlock, [&] { return looksLit (screenPixel (pill)); }))
        << "pill at " << pill.toString() << " reads " << std::hex << screenPixel (pill) << std::dec << "; editor at "
        << editor->getScreenBounds().toString() << ", showing " << editor->isShowing() << "\n"
        << describeScreen (editor->getScreenBounds());

    // A click on the card: the host's port (its parameter) follows, once.
    const auto click = "xdotool mousemove --sync " + std::to_string (pill.x) + " " + std::to_string (pill.y) + " click 1";
    ASSERT_EQ (std::system (click.c_str()), 0);
    EXPECT_TRUE (within10s (runBlock, [&] { return power->getValue() == 0.0f && looksDark (screenPixel (pill)); }))
        << "power " << power->getValue() << ", pill " << std::hex << screenPixel (pill);
    runBlocks (5);
    const int afterClick = heard.changes;
    EXPECT_GE (afterClick, 1);

    // The host turns it back on: the card shows it, and sends nothing back.
    power->setValueNotifyingHost (1.0f);
    EXPECT_TRUE (within10s (runBlock, [&] { return looksLit (screenPixel (pill)); })) << std::hex << screenPixel (pill);
    runBlocks (10);
    EXPECT_EQ (power->getValue(), 1.0f);
    EXPECT_EQ (heard.changes, afterClick + 1) << "the card echoed the host's change back";

    power->removeListener (&heard);
    editor.reset();
    pump (50);
}
