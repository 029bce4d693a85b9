/*
 * Keeps user presets as one file each in a folder, and lists, saves, renames and removes them.
 * Each name passes checkName before save or rename writes a file for it. fileNameFor
 * percent-escapes every UTF-8 byte except ASCII letters, digits, space, '-' and '_', so two
 * distinct names never share a file. list reads each file through PresetFile::read, and save and
 * rename write through PresetFile::writeAtomically, so a file appears only once it has been
 * written whole.
 */
#include "processor/UserPresets.h"

#include "processor/StateReader.h"

namespace
{
    // Well within the 255 bytes a file name may have on the file systems users keep their homes on.
    constexpr int maxFileNameBytes = 200;

    // Everything else is escaped, '%' included, which keeps the mapping one-to-one and keeps '/',
    // '.' and other path characters out of the file name.
    bool keepsAsIs (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
    }
}

UserPresets::UserPresets (juce::File folderToUse) : folder (std::move (folderToUse)) {}

juce::File UserPresets::defaultFolder()
{
    // An unset variable gives the empty default, which is not absolute, so it falls back to
    // ~/.local/share just as a relative one does.
    const auto xdg = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    // The base directory specification says a relative XDG_DATA_HOME is to be ignored.
    const auto base = juce::File::isAbsolutePath (xdg) ? juce::File (xdg)
                                                        : juce::File ("~").getChildFile (".local/share");
    return base.getChildFile ("Orvane").getChildFile ("Presets");
}

juce::Result UserPresets::checkName (const juce::String& name)
{
    // The checks run in order and the first failure's message is returned: "  " fails as empty,
    // and " a" fails for its leading space.
    if (name.trim().isEmpty())
        return juce::Result::fail ("A preset needs a name.");
    if (name != name.trim())
        return juce::Result::fail ("A preset's name cannot begin or end with a space.");
    // This limit counts characters; the byte limit below applies to the escaped file name. A name
    // of maxNameLength non-ASCII characters can pass here and fail there, since each such
    // character escapes to at least six bytes.
    if (name.length() > maxNameLength)
        return juce::Result::fail ("A preset's name can have at most " + juce::String (maxNameLength) + " characters.");
    // This refuses tabs and newlines along with the other control characters.
    for (auto c : name)
        if (c < 0x20 || c == 0x7f)
            return juce::Result::fail ("A preset's name cannot hold control characters.");
    if (fileNameFor (name).getNumBytesAsUTF8() > maxFileNameBytes)
        return juce::Result::fail ("That name is too long.");
    return juce::Result::ok();
}

// Works on bytes, not characters: "Pad/2" gives "Pad%2F2", and "é" (UTF-8 C3 A9) gives "%C3%A9",
// each followed by the extension.
juce::String UserPresets::fileNameFor (const juce::String& name)
{
    juce::String fileName;
    const auto utf8 = name.toStdString();
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        const auto byte = (unsigned char) utf8[i];
        if (byte < 0x80 && keepsAsIs ((juce::juce_wchar) byte))
            fileName << (char) byte;
        else
            fileName << "%" << juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase();
    }
    return fileName + PresetFile::extension;
}

juce::File UserPresets::fileOf (const juce::String& name) const
{
    return folder.getChildFile (fileNameFor (name));
}

std::vector<UserPresets::Entry> UserPresets::list (juce::AudioProcessorValueTreeState& parameters) const
{
    std::vector<Entry> entries;
    // The search is not recursive and matches only names ending in the extension.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*" + PresetFile::extension))
    {
        if (file.getFileName().startsWithChar ('.'))
            continue;   // a save in progress

        // A file that fails to read is still listed rather than dropped. It appears under its file
        // name without the extension, still escaped, and carries the error.
        const auto contents = PresetFile::read (file, parameters);
        entries.push_back ({ contents.ok() ? contents.name : file.getFileNameWithoutExtension(), file,
                             contents.ok() ? juce::String() : contents.error });
    }
    // Natural order, so "Pad 2" sorts before "Pad 10".
    std::sort (entries.begin(), entries.end(), [] (const Entry& a, const Entry& b)
               { return a.name.compareNatural (b.name) < 0; });
    return entries;
}

juce::Result UserPresets::save (const juce::String& name, const juce::XmlElement& state,
                                const PresetFile::TextWriter& writer) const
{
    // The name is checked before the folder is made, so an invalid name leaves the disk untouched.
    if (auto checked = checkName (name); checked.failed())
        return checked;
    // createDirectory also succeeds when the folder already exists.
    if (! folder.createDirectory())
        return juce::Result::fail ("Cannot make the folder " + folder.getFullPathName());
    return PresetFile::writeAtomically (fileOf (name), *PresetFile::makeDocument (name, state), writer);
}

juce::Result UserPresets::rename (const juce::String& from, const juce::String& to) const
{
    // Only the new name is checked; from only has to lead to an existing file.
    if (auto checked = checkName (to); checked.failed())
        return checked;

    const auto source = fileOf (from);
    const auto target = fileOf (to);
    if (! source.existsAsFile())
        return juce::Result::fail ("There is no preset called " + from + ".");
    // When to leads to the same file as from, the preset is rewritten in place with its new name
    // attribute and nothing is deleted.
    if (target.exists() && target != source)
        return juce::Result::fail ("There is already a preset called " + to + ".");

    juce::MemoryBlock bytes;
    source.loadFileAsData (bytes);
    // The document is parsed with the same checks as any preset, and only a preset document is
    // rewritten; only its name attribute changes, and the state is kept as stored.
    auto document = StateReader::parseUntrusted (std::string (static_cast<const char*> (bytes.getData()), bytes.getSize()));
    if (document == nullptr || ! document->hasTagName (PresetFile::rootTag))
        return juce::Result::fail (source.getFullPathName() + ": not an Orvane preset");

    document->setAttribute ("name", to);
    // The new file is complete before the old one is deleted, so a failed write leaves the source
    // in place; a failed delete leaves both files and reports it.
    if (auto written = PresetFile::writeAtomically (target, *document); written.failed())
        return written;
    if (target != source && ! source.deleteFile())
        return juce::Result::fail ("Cannot remove " + source.getFullPathName());
    return juce::Result::ok();
}

juce::Result UserPresets::remove (const juce::String& name) const
{
    // The lookup goes through the escaped name, so the caller must pass the preset's exact name,
    // not its file name.
    const auto file = fileOf (name);
    if (! file.existsAsFile())
        return juce::Result::fail ("There is no preset called " + name + ".");
    return file.deleteFile() ? juce::Result::ok() : juce::Result::fail ("Cannot remove " + file.getFullPathName());
}
