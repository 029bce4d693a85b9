#pragma once

#include "processor/lv2/Lv2Plugin.h"

#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <juce_gui_basics/juce_gui_basics.h>

namespace lv2entry
{
    // The card as the plug-in's LV2 UI: an X11 window inside the host's, run from the host's idle
    // calls (no message thread of our own). It reaches the processor through instance access for the
    // meter and the values it draws, but every value change moves through the host's ports: a change
    // on the card goes to the host's write function (inside touch gestures where the host offers
    // them), and a port change from the host reaches the card, without either echoing back.
    class Ui : private juce::Component,
               private juce::ComponentListener,
               private juce::AudioProcessorListener
    {
    public:
        struct HostFeatures
        {
            void* parentWindow = nullptr;
            LV2UI_Write_Function write = nullptr;
            LV2UI_Controller controller = nullptr;
            const LV2UI_Resize* resize = nullptr;
            const LV2UI_Touch* touch = nullptr;
            float scaleFactor = 1.0f;
            LV2_URID scaleFactorKey = 0;  // the host's number for the scale-factor option, 0 without a map
        };

        Ui (Plugin& plugin, const HostFeatures& host);
        ~Ui() override;

        LV2UI_Widget getWidget() { return (LV2UI_Widget) getWindowHandle(); }

        void portEvent (uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);
        int idle();
        int hostResized (int width, int height);
        void setOptions (const LV2_Options_Option* options);

    private:
        void resized() override;
        void paint (juce::Graphics& g) override;
        void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
        void requestHostSize();
        void setScaleFactor (float scale);

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised) override;
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        bool isCardChange() const;

        juce::SharedResourcePointer<FrameworkCleanup> frameworkCleanup;   // first: it goes last
        juce::ScopedJuceInitialiser_GUI gui;
        Plugin& plugin;
        HostFeatures host;
        std::vector<float> lastWritten;   // per parameter: the last value the card sent, to spot its echo
        std::vector<bool> heldByCard;
        bool applyingHostValue = false;
        bool hostRequestedSize = false;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
    };
}
