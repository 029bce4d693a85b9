/*
 * Hosts the processor's editor inside the LV2 host's window and keeps the card and the host's
 * control ports in step in both directions. Host port events set parameters with applyingHostValue
 * raised, so the listener calls they cause are not sent back. Card edits made on the message
 * thread go to the host's write function, and lastWritten records each value so its echo can be
 * ignored. Gesture begin and end mark a parameter as held, both here and in the plugin, and pass
 * touch on to the host. Size flows both ways, and hostRequestedSize stops the loop.
 */
#include "processor/lv2/Lv2Ui.h"

#include "processor/PluginProcessor.h"

#include <cmath>

namespace juce::detail
{
    // The framework's Linux message loop, one message at a time: defined in its events module.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lv2entry
{
Ui::Ui (Plugin& pluginIn, const HostFeatures& hostIn)
    : plugin (pluginIn), host (hostIn)
{
    // The host's UI thread is ours for as long as the card is open: the framework's messages (timers,
    // repaints, X events) are dispatched from its idle calls.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    const auto numParameters = plugin.getLayout().numParameters;
    // NaN compares unequal to every port value, so until the card writes something no host value
    // is taken for an echo.
    lastWritten.assign (numParameters, std::numeric_limits<float>::quiet_NaN());
    heldByCard.assign (numParameters, false);

    // Values the ports set while no card was open reach the listeners before the card reads them.
    plugin.announcePortChanges();

    auto& processor = plugin.getProcessor();
    editor.reset (processor.createEditorIfNeeded());
    // Without an editor the window stays empty and no listeners are registered, so the card
    // neither sends nor receives changes.
    if (editor == nullptr)
        return;

    editor->setScaleFactor (host.scaleFactor);
    setOpaque (true);
    addAndMakeVisible (*editor);
    // The editor's bounds are converted into this component's space, which takes in the scale
    // factor set just before.
    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    setSize (area.getWidth(), area.getHeight());
    addToDesktop (juce::ComponentPeer::windowIgnoresKeyPresses, host.parentWindow);
    setVisible (true);
    editor->addComponentListener (this);
    processor.addListener (this);
    requestHostSize();
}

Ui::~Ui()
{
    auto& processor = plugin.getProcessor();
    processor.removeListener (this);
    // Releases any parameter still held, so that after the card closes mid-gesture the audio
    // thread follows that port again.
    for (size_t i = 0; i < heldByCard.size(); ++i)
        if (heldByCard[i])
            plugin.setHeldByCard ((int) i, false);

    if (editor != nullptr)
    {
        editor->removeComponentListener (this);
        processor.editorBeingDeleted (editor.get());
        editor.reset();
    }
    removeFromDesktop();
}

void Ui::portEvent (uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    const auto& layout = plugin.getLayout();
    // Only float control values (format 0) arriving on parameter ports are taken; meters and the
    // other ports are ignored.
    if (format != 0 || bufferSize != sizeof (float) || buffer == nullptr || ! layout.isParameter (port))
        return;

    const auto index = layout.parameterIndex (port);
    const float value = *static_cast<const float*> (buffer);
    // A held parameter belongs to the card, and a value equal to the last one the card wrote is
    // the host echoing it back.
    if (std::isnan (value) || heldByCard[index] || juce::exactlyEqual (value, lastWritten[index]))
        return;

    auto* parameter = plugin.getProcessor().getParameters()[(int) index];
    const float normalised = plugin.getPorts()[index].toNormalised (value);
    // Values that would not change the parameter are skipped, which avoids a needless round of
    // notifications.
    if (parameter == nullptr || juce::exactlyEqual (normalised, parameter->getValue()))
        return;

    const juce::ScopedValueSetter<bool> fromHost (applyingHostValue, true);
    parameter->setValueNotifyingHost (normalised);
}

int Ui::idle()
{
    {
        const juce::ScopedValueSetter<bool> fromHost (applyingHostValue, true);
        plugin.announcePortChanges();
    }

    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    // Dispatches pending messages one at a time on this thread and returns once the queue is
    // empty.
    while (juce::detail::dispatchNextMessageOnSystemQueue (true))
    {
    }
    return 0;
}

bool Ui::isCardChange() const
{
    // Changes the host made (a port event, a value the audio thread took from a port) and changes on
    // other threads (restoring state) are not the card's to send.
    return ! applyingHostValue && juce::MessageManager::existsAndIsCurrentThread();
}

void Ui::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float normalised)
{
    if (! isCardChange() || index < 0 || index >= (int) lastWritten.size() || host.write == nullptr)
        return;

    // The normalised value is converted back to port units with the same port mapping that
    // portEvent applies in reverse.
    const float value = plugin.getPorts()[(size_t) index].toPort (normalised);
    lastWritten[(size_t) index] = value;
    host.write (host.controller, plugin.getLayout().parameter ((uint32_t) index), sizeof (float), 0, &value);
}

void Ui::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    if (! isCardChange() || index < 0 || index >= (int) heldByCard.size())
        return;

    heldByCard[(size_t) index] = true;
    plugin.setHeldByCard (index, true);
    if (host.touch != nullptr)
        host.touch->touch (host.touch->handle, plugin.getLayout().parameter ((uint32_t) index), true);
}

void Ui::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    if (! isCardChange() || index < 0 || index >= (int) heldByCard.size())
        return;

    heldByCard[(size_t) index] = false;
    plugin.setHeldByCard (index, false);
    if (host.touch != nullptr)
        host.touch->touch (host.touch->handle, plugin.getLayout().parameter ((uint32_t) index), false);
}

int Ui::hostResized (int width, int height)
{
    const juce::ScopedValueSetter<bool> fromHost (hostRequestedSize, true);
    setSize (width, height);
    return 0;
}

void Ui::setOptions (const LV2_Options_Option* options)
{
    // The host's option list ends at a key of 0. A scale outside 0.5 to 8, or an option of the
    // wrong size, is ignored.
    for (auto* o = options; o != nullptr && o->key != 0; ++o)
        if (o->key == host.scaleFactorKey && o->size == sizeof (float) && o->value != nullptr)
            if (const float scale = *static_cast<const float*> (o->value); scale >= 0.5f && scale <= 8.0f)
                setScaleFactor (scale);
}

void Ui::setScaleFactor (float scale)
{
    host.scaleFactor = scale;
    if (editor != nullptr)
        editor->setScaleFactor (scale);
    requestHostSize();
}

void Ui::resized()
{
    if (editor == nullptr)
        return;

    // The flag marks this resize as coming from the host, so the editor's resulting resize does
    // not report a size back.
    const juce::ScopedValueSetter<bool> fromHost (hostRequestedSize, true);
    const auto area = editor->getLocalArea (this, getLocalBounds());
    editor->setBoundsConstrained ({ area.getWidth(), area.getHeight() });
}

void Ui::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void Ui::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    if (wasResized && ! hostRequestedSize)
        requestHostSize();
}

void Ui::requestHostSize()
{
    if (editor == nullptr)
        return;

    const auto area = getLocalArea (editor.get(), editor->getLocalBounds());
    if (host.resize != nullptr && host.resize->ui_resize != nullptr)
        host.resize->ui_resize (host.resize->handle, area.getWidth(), area.getHeight());

    // setSize calls resized, which resizes the editor; the flag keeps that resize from calling
    // requestHostSize again.
    const juce::ScopedValueSetter<bool> ours (hostRequestedSize, true);
    setSize (area.getWidth(), area.getHeight());
}
}
