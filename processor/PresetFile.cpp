/*
 * Turns a preset into its XML document and back, and writes documents to disk. makeDocument wraps
 * a copy of the saved state under the root tag, with the name and the format version. read runs
 * the opposite path: it checks existence, size, parse, root tag, version and name, then passes the
 * state through StateReader::sanitise and picks out the values for the ids presetParameterIds
 * lists. writeAtomically puts the text in a hidden temporary file beside the target through a
 * replaceable TextWriter, writeAllText by default, and only then replaces the target.
 */
#include "processor/PresetFile.h"

#include "processor/FactoryPresets.h"
#include "processor/StateReader.h"

namespace PresetFile
{

std::unique_ptr<juce::XmlElement> makeDocument (const juce::String& name, const juce::XmlElement& state)
{
    auto document = std::make_unique<juce::XmlElement> (rootTag);
    document->setAttribute ("name", name);
    document->setAttribute ("version", formatVersion);
    // The state is copied, so the caller keeps its element and the document owns the copy.
    document->addChildElement (new juce::XmlElement (state));
    return document;
}

Contents read (const juce::File& file, juce::AudioProcessorValueTreeState& parameters)
{
    Contents contents;
    const auto path = file.getFullPathName();
    // Each failure stores a message that begins with the full path and returns the Contents as
    // filled so far, which may already hold a name; callers must test ok().
    const auto fail = [&] (const juce::String& why)
    {
        contents.error = path + ": " + why;
        return contents;
    };

    if (! file.existsAsFile())
        return fail ("no such file");
    // Checked before loading, so an oversized file is never read into memory: a file of 65 537
    // bytes fails, and one of 65 536 passes.
    if (file.getSize() > maxBytes)
        return fail ("too large to be a preset");

    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return fail ("cannot be read");

    const auto xml = StateReader::parseUntrusted (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    if (xml == nullptr)
        return fail ("not a preset file (damaged or cut short)");
    if (! xml->hasTagName (rootTag))
        return fail ("not an Orvane preset");

    // A missing or non-numeric version falls back to 0 and fails below. Values are clamped into
    // [0, 1e6] before the int cast, so "1.9" reads as 1 and "-3" as 0.
    const auto version = (int) StateReader::numberAttribute (*xml, "version", 0.0, 0.0, 1.0e6);
    if (version < 1)
        return fail ("a preset without a format version");
    // A newer version is still read, not refused; the flag only tells the caller that some of it
    // may have been passed over.
    contents.fromNewerVersion = version > formatVersion;

    contents.name = xml->getStringAttribute ("name").trim();
    if (contents.name.isEmpty())
        return fail ("a preset without a name");

    // The settings child is found by the type name of the live state tree, so its tag must match
    // the one the processor's state uses.
    const auto* state = xml->getChildByName (parameters.state.getType().toString());
    if (state == nullptr)
        return fail ("a preset without settings");

    // The state goes through the same checks as a host's saved state: unknown parameters are passed
    // over, missing or unreadable ones take their defaults.
    const auto tree = StateReader::sanitise (*state, parameters);
    // An id needs both a parameter and a child in the sanitised tree. An id absent from the file
    // still gets an entry here, at the default sanitise filled in, stored normalised to 0..1.
    for (const auto& id : presetParameterIds())
    {
        auto* parameter = parameters.getParameter (id);
        const auto child = tree.getChildWithProperty ("id", id);
        if (parameter != nullptr && child.isValid())
            contents.values.emplace_back (id, parameter->convertTo0to1 ((float) child.getProperty ("value")));
    }
    return contents;
}

bool writeAllText (juce::FileOutputStream& stream, const juce::String& text)
{
    // The comma operator flushes before the status is read, so a failure that shows only on flush
    // still gives false. The text is written as UTF-8 with no byte-order mark and with '\n' line
    // endings.
    return stream.writeText (text, false, false, "\n") && (stream.flush(), stream.getStatus().wasOk());
}

juce::Result writeAtomically (const juce::File& target, const juce::XmlElement& document, const TextWriter& writer)
{
    // The temporary file is hidden and sits in the target's folder, so UserPresets::list passes
    // over it by its leading dot.
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream stream (temporary.getFile());
        if (! stream.openedOk())
            return juce::Result::fail ("cannot write in " + target.getParentDirectory().getFullPathName());
        if (! writer (stream, document.toString()))
            return juce::Result::fail ("writing " + target.getFullPathName() + " failed");
    }
    // On any earlier return, the TemporaryFile's destructor removes the partial file and the
    // target is left untouched.
    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + target.getFullPathName());
    return juce::Result::ok();
}

} // namespace PresetFile
