#pragma once

#include <juce_events/juce_events.h>

namespace lv2entry
{
    // The framework keeps a few objects for the life of the process, to be deleted when it shuts down.
    // Hosts load and unload the bundle without that shutdown ever coming, so the last plug-in instance
    // or card to go deletes them. Held by each instance and card through a shared pointer.
    struct FrameworkCleanup
    {
        ~FrameworkCleanup() { juce::DeletedAtShutdown::deleteAll(); }
    };
}
