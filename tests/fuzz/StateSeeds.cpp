#include "processor/BadStateCases.h"

#include <cstdio>

// Writes the fuzzer's starting corpus into a folder: a state this product wrote and the hand-made bad
// state of the corpus test, one file each.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    folder.createDirectory();

    auto cases = badstate::cases();
    cases.push_back ({ "own state", badstate::canonicalState(), {} });

    int written = 0;
    for (const auto& c : cases)
    {
        const auto name = juce::String (written).paddedLeft ('0', 2) + "-"
                          + juce::String (c.name).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 -").replaceCharacter (' ', '-');
        if (! folder.getChildFile (name).replaceWithData (c.blob.getData(), c.blob.getSize()))
        {
            std::fprintf (stderr, "could not write %s\n", name.toRawUTF8());
            return 1;
        }
        ++written;
    }

    std::printf ("%d seeds in %s\n", written, folder.getFullPathName().toRawUTF8());
    return 0;
}
