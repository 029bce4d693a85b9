#pragma once

#include "cardui/CardDescription.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The leveler's card, said once: its texts, colours, energy, rows and slots. The editor, the picture
// tools and the tests all take it from here. The type line reads the processor's latency whenever the
// card paints it, so the processor must outlive the card.
cardui::CardSpec levelerCard (const juce::AudioProcessor& processor);
