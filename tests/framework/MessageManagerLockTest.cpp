#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <thread>

namespace juce::detail
{
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

// The framework's message-manager lock taken and left on the message thread must leave nothing held:
// the VST3 wrapper does exactly that whenever a host creates the plug-in. Once left, another thread
// can take the same lock while the message thread runs its messages.
TEST (MessageManagerLock, TakenAndLeftOnTheMessageThreadLeavesNothingHeld)
{
    ASSERT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());

    juce::MessageManager::Lock lock;
    lock.enter();
    lock.exit();

    std::atomic<bool> taken { false }, done { false };
    std::thread other ([&]
    {
        if (lock.tryEnter())
        {
            taken = true;
            lock.exit();
        }
        done = true;
    });

    while (! done.load())
    {
        juce::detail::dispatchNextMessageOnSystemQueue (true);
        std::this_thread::yield();
    }
    other.join();

    EXPECT_TRUE (taken.load()) << "the message thread still holds the lock it left";
}
