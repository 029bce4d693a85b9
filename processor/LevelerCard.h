#pragma once

#include "cardui/CardDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

class BrimwoldAudioProcessor;

// The leveler's card, said once: its texts, colours, energy, rows and slots, front and back. The editor,
// the picture tools and the tests all take it from here. The type line reads the processor's latency and
// the back's key line what the detector heard whenever the card paints them, so the processor must
// outlive the card.
cardui::CardSpec levelerCard (BrimwoldAudioProcessor& processor);

// What the back's key line says the detector hears.
juce::String detectorHearing (bool keyIsExternal, bool externalKeyHeard);
