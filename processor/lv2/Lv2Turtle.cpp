/*
 * Generates the bundle's two Turtle files as text. The manifest names each variant, the UI and
 * every factory preset, and points each at the main file. The main file carries the prefixes, the
 * project, one plugin description per variant, the presets and the UI. Each plugin description
 * walks the port layout computed from the variant and the processor's parameter count, so the
 * indices written are the ones that layout gives. PortWriter strings the port blocks of one
 * description together. A fresh processor is built for each variant, and once more for the
 * presets, only to read its parameter ports.
 */
#include "processor/lv2/Lv2Turtle.h"

#include "processor/FactoryPresets.h"
#include "processor/ParameterPorts.h"
#include "processor/PluginProcessor.h"
#include "processor/lv2/Lv2Variants.h"

#include <cstdio>
#include <sstream>

namespace lv2entry
{
namespace
{
    // Declared once at the head of the main file; the manifest declares its own shorter set, since
    // prefixes in Turtle hold only within the document that declares them.
    const char* const prefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                                 "@prefix bufs:  <http://lv2plug.in/ns/ext/buf-size#> .\n"
                                 "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                                 "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                                 "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                 "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                                 "@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .\n"
                                 "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                 "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                 "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                 "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                 "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                                 "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                 "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

    // The literal is joined to the build's URI macro at compile time; each plugin's lv2:project
    // and the project description both use this node.
    const char* const projectUri = ORVANE_LV2_URI ":project";

    // Enough digits that the host's float is exactly ours.
    std::string number (float value)
    {
        // %.9g gives nine significant digits, which every float needs to survive the trip through
        // decimal text: 0.1f prints as 0.100000001 and parses back to the same float.
        char text[32];
        std::snprintf (text, sizeof (text), "%.9g", (double) value);
        return text;
    }

    std::string quoted (const juce::String& text)
    {
        // Backslashes are doubled before quotes are escaped, so the backslash added in front of a
        // quote is not doubled in turn: a"b becomes "a\"b".
        return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"").toStdString() + "\"";
    }

    // Emits the lv2:port list of one plugin. Each port is written as open, any number of line
    // calls, then close; the caller ends the whole subject with " .".
    struct PortWriter
    {
        std::ostringstream& os;
        bool first = true;

        void open (uint32_t index, const char* classes, const juce::String& symbol, const juce::String& name)
        {
            // first belongs to the writer, so the first port opens the list and every later one is
            // joined with a comma; one writer serves exactly one plugin's list.
            os << (first ? "\tlv2:port [\n" : " , [\n");
            first = false;
            os << "\t\ta " << classes << " ;\n"
               << "\t\tlv2:index " << index << " ;\n"
               << "\t\tlv2:symbol " << quoted (symbol) << " ;\n"
               << "\t\tlv2:name " << quoted (name);
        }

        // Each line begins by ending the previous statement with " ;", so open leaves its last
        // statement unterminated and close adds no terminator of its own.
        void line (const std::string& text) { os << " ;\n\t\t" << text; }
        void close() { os << "\n\t]"; }
    };

    // Describes one parameter as an input control port, with its default, range and unit taken
    // from the ParameterPort; optional adds connectionOptional, for ports a host may leave
    // unconnected.
    void writeParameterPort (PortWriter& w, uint32_t index, const ParameterPort& port, bool optional = false)
    {
        w.open (index, "lv2:InputPort , lv2:ControlPort", port.symbol, port.name);
        w.line ("lv2:default " + number (port.defaultPortValue()));
        w.line ("lv2:minimum " + number (port.minimum));
        w.line ("lv2:maximum " + number (port.maximum));

        // The unit is appended after "units:" as it stands, so it must already be a term from the
        // units vocabulary.
        if (port.unit.isNotEmpty())
            w.line ("units:unit units:" + port.unit.toStdString());

        if (optional)
            w.line ("lv2:portProperty lv2:connectionOptional");

        if (port.kind == ParameterPort::Kind::toggle)
            w.line ("lv2:portProperty lv2:toggled");

        if (port.kind == ParameterPort::Kind::choice)
        {
            // A choice becomes an integer enumeration whose scale points map each label to its
            // position: labels A, B, C get the values 0, 1 and 2, so the port value is the index
            // of the choice.
            w.line ("lv2:portProperty lv2:integer , lv2:enumeration");
            std::string points = "lv2:scalePoint ";
            for (int i = 0; i < port.labels.size(); ++i)
                points += std::string (i == 0 ? "" : " , ") + "[ rdfs:label " + quoted (port.labels[i])
                          + " ; rdf:value " + std::to_string (i) + " ]";
            w.line (points);
        }
        w.close();
    }

    // ports gives both the parameter count for the layout and each parameter's description, so
    // ports[i] is written at layout.parameter(i).
    std::string pluginDescription (const Variant& variant, const std::vector<ParameterPort>& ports)
    {
        const auto layout = layoutOf (variant, (uint32_t) ports.size());
        std::ostringstream os;

        os << "<" << variant.uri << ">\n"
           << "\ta lv2:Plugin , lv2:CompressorPlugin ;\n"
           << "\tdoap:name " << quoted (variant.name) << " ;\n"
           << "\trdfs:comment \"A solid-state optical leveling amplifier: a compressor and limiter whose gain element is a modelled light cell.\" ;\n"
           << "\tdoap:license <https://spdx.org/licenses/AGPL-3.0-or-later> ;\n"
           << "\tlv2:project <" << projectUri << "> ;\n"
           << "\tlv2:minorVersion 3 ;\n"
           << "\tlv2:microVersion 0 ;\n"
           << "\tlv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options , bufs:boundedBlockLength ;\n"
           << "\topts:supportedOption bufs:maxBlockLength ;\n"
           << "\tlv2:extensionData state:interface ;\n"
           << "\tui:ui <" << uiUri << "> ;\n";

        PortWriter w { os };
        const char* sides[] { "In", "Out" };
        // All audio inputs come first, then all outputs. The indices come from the layout, not
        // from the loop, so the writing order does not decide them.
        for (int side = 0; side < 2; ++side)
            for (uint32_t ch = 0; ch < layout.numChannels; ++ch)
            {
                const auto index = side == 0 ? layout.audioIn (ch) : layout.audioOut (ch);
                // Symbols and names count channels from 1: channel 0 becomes audio_in_1 and "Audio
                // In 1".
                const juce::String n (ch + 1);
                w.open (index, side == 0 ? "lv2:InputPort , lv2:AudioPort" : "lv2:OutputPort , lv2:AudioPort",
                        juce::String (side == 0 ? "audio_in_" : "audio_out_") + n,
                        juce::String ("Audio ") + sides[side] + " " + n);
                w.close();
            }

        // Kept from the first release so its sessions keep their port indices; nothing is sent on them.
        w.open (layout.controlIn(), "lv2:InputPort , atom:AtomPort", "in", "In");
        w.line ("atom:bufferType atom:Sequence");
        w.line ("lv2:portProperty lv2:connectionOptional");
        w.close();
        w.open (layout.controlOut(), "lv2:OutputPort , atom:AtomPort", "out", "Out");
        w.line ("atom:bufferType atom:Sequence");
        w.line ("lv2:portProperty lv2:connectionOptional");
        w.close();

        // The latency, free-wheeling and enabled ports carry designations so a host can find them
        // by role rather than by symbol; notOnGUI asks generic host controls not to show them.
        w.open (layout.latency(), "lv2:OutputPort , lv2:ControlPort", "latency", "Latency");
        w.line ("lv2:designation lv2:latency");
        w.line ("lv2:portProperty lv2:reportsLatency , lv2:integer , lv2:connectionOptional , pprop:notOnGUI");
        w.line ("units:unit units:frame");
        w.close();

        w.open (layout.freeWheeling(), "lv2:InputPort , lv2:ControlPort", "freeWheeling", "Free Wheeling");
        w.line ("lv2:designation lv2:freeWheeling");
        w.line ("lv2:default 0 ; lv2:minimum 0 ; lv2:maximum 1");
        w.line ("lv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI");
        w.close();

        w.open (layout.enabled(), "lv2:InputPort , lv2:ControlPort", "enabled", "Enabled");
        w.line ("lv2:designation lv2:enabled");
        w.line ("lv2:default 1 ; lv2:minimum 0 ; lv2:maximum 1");
        w.line ("lv2:portProperty lv2:toggled , lv2:connectionOptional , pprop:notOnGUI");
        w.close();

        // In index order: the first release's parameters, the meters, then the parameters added since.
        for (uint32_t i = 0; i < layout.numParameters; ++i)
            if (layout.parameter (i) < layout.gainReduction())
                writeParameterPort (w, layout.parameter (i), ports[i]);

        // The gain reduction meter reports a positive number of dB, declared from 0 to 40.
        w.open (layout.gainReduction(), "lv2:OutputPort , lv2:ControlPort", "gainReduction", "Gain Reduction");
        w.line ("lv2:minimum 0 ; lv2:maximum 40");
        w.line ("units:unit units:db");
        w.line ("lv2:portProperty lv2:connectionOptional");
        w.close();

        w.open (layout.outputLevel(), "lv2:OutputPort , lv2:ControlPort", "outputLevel", "Output Level");
        w.line ("lv2:minimum " + number (outputLevelFloorDb) + " ; lv2:maximum 24");
        w.line ("units:unit units:db");
        w.line ("lv2:portProperty lv2:connectionOptional");
        w.close();

        // Added after the first release's sessions were saved: a host that restores one of those leaves
        // these unconnected, and they then stand at their defaults.
        for (uint32_t i = 0; i < layout.numParameters; ++i)
            if (layout.parameter (i) > layout.outputLevel())
                writeParameterPort (w, layout.parameter (i), ports[i], true);

        // A host that routes nothing to the key leaves it unconnected: the detector then hears the
        // main input, as it does with Key set to Internal.
        for (uint32_t ch = 0; ch < layout.numKeyChannels; ++ch)
        {
            const juce::String n (ch + 1);
            w.open (layout.keyIn (ch), "lv2:InputPort , lv2:AudioPort", "key_in_" + n, "Key In " + n);
            // isSideChain tells a host this input is a side chain rather than a main input, so the
            // host can route a separate signal to it.
            w.line ("lv2:portProperty lv2:isSideChain , lv2:connectionOptional");
            w.close();
        }

        // Terminates the plugin subject after the last port's closing bracket.
        os << " .\n\n";
        return os.str();
    }

    // The doap:Project node that every plugin's lv2:project points at; it is written once per
    // bundle.
    std::string projectDescription()
    {
        std::ostringstream os;
        os << "<" << projectUri << ">\n"
           << "\ta doap:Project ;\n"
           << "\tdoap:name \"Orvane\" ;\n"
           << "\tdoap:license <https://spdx.org/licenses/AGPL-3.0-or-later> ;\n"
           << "\tdoap:maintainer [ a foaf:Organization ; foaf:name \"Brimwold\" ] .\n\n";
        return os.str();
    }

    // A stable address for each factory preset, from its name: "Even Bass" is <...:preset:even-bass>.
    std::string presetUri (const FactoryPreset& preset)
    {
        // Lower-cases the name and drops everything but letters, digits and spaces, then trims it
        // and turns each remaining space into a hyphen. Runs of spaces are not collapsed: "Vocal
        // Glue!" gives vocal--glue.
        auto slug = juce::String (preset.name).toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789 ");
        return std::string (pluginUri) + ":preset:" + slug.trim().replace (" ", "-").toStdString();
    }

    std::string appliesToEveryVariant()
    {
        // A single appliesTo statement that lists every variant's URI, so each preset is offered
        // on every variant; both the manifest and the main file use it.
        std::string text = "lv2:appliesTo ";
        for (size_t i = 0; i < std::size (variants); ++i)
            text += std::string (i == 0 ? "" : " , ") + "<" + variants[i].uri + ">";
        return text;
    }

    // Hosts list these by their labels; the port values go through the same mapping as the ports
    // themselves, so applying one lands on exactly the preset's parameter values.
    std::string presetDescriptions (const std::vector<ParameterPort>& ports)
    {
        std::ostringstream os;
        // The preset's values are matched to ports by symbol; a value whose id names no port is
        // left out. exactPortValue converts each value into port units.
        for (const auto& preset : factoryPresets())
        {
            os << "<" << presetUri (preset) << ">\n"
               << "\ta pset:Preset ;\n"
               << "\t" << appliesToEveryVariant() << " ;\n"
               << "\trdfs:label " << quoted (preset.name) << " ;\n"
               << "\trdfs:comment " << quoted (preset.purpose) << " ;\n"
               << "\tlv2:port ";
            // Placed inside the preset loop, so the comma tracking starts again for each preset.
            bool first = true;
            for (const auto& [id, value] : preset.values())
                for (const auto& port : ports)
                    if (port.symbol == id)
                    {
                        os << (first ? "" : " , ") << "[\n\t\tlv2:symbol " << quoted (id)
                           << " ;\n\t\tpset:value " << number (port.exactPortValue (value)) << "\n\t]";
                        first = false;
                    }
            os << " .\n\n";
        }
        return os.str();
    }

    // The UI requires instance access and the idle interface, and scaleFactor is the only option
    // it declares.
    std::string uiDescription()
    {
        std::ostringstream os;
        os << "<" << uiUri << ">\n"
           << "\ta ui:X11UI ;\n"
           << "\tlv2:requiredFeature ui:idleInterface , <http://lv2plug.in/ns/ext/instance-access> ;\n"
           << "\tlv2:optionalFeature ui:resize , ui:touch , opts:options , urid:map ;\n"
           << "\tlv2:extensionData ui:idleInterface , ui:resize , opts:interface ;\n"
           << "\topts:supportedOption ui:scaleFactor .\n";
        return os.str();
    }

    juce::Result write (const juce::File& file, const std::string& text)
    {
        // The text is written without Unicode conversion, with no byte-order mark and with \n line
        // endings; on failure the message names the file.
        return file.replaceWithText (text, false, false, "\n")
                   ? juce::Result::ok()
                   : juce::Result::fail ("cannot write " + file.getFullPathName());
    }
}

juce::Result writeTurtle (const juce::File& bundle, const juce::String& binaryName)
{
    // A directory that already exists is not an error; only a failure to create one stops the
    // write.
    if (! bundle.createDirectory())
        return juce::Result::fail ("cannot create " + bundle.getFullPathName());

    std::ostringstream manifest;
    manifest << "@prefix lv2:  <http://lv2plug.in/ns/lv2core#> .\n"
             << "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
             << "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
             << "@prefix ui:   <http://lv2plug.in/ns/extensions/ui#> .\n\n";
    // The manifest only ties each subject to the binary and the main file, so a host can list the
    // plugins without reading the full descriptions.
    for (auto& variant : variants)
        manifest << "<" << variant.uri << ">\n\ta lv2:Plugin ;\n\tlv2:binary <" << binaryName
                 << "> ;\n\trdfs:seeAlso <orvane.ttl> .\n\n";
    manifest << "<" << uiUri << ">\n\ta ui:X11UI ;\n\tlv2:binary <" << binaryName
             << "> ;\n\trdfs:seeAlso <orvane.ttl> .\n";
    for (const auto& preset : factoryPresets())
        manifest << "\n<" << presetUri (preset) << ">\n\ta pset:Preset ;\n\t" << appliesToEveryVariant()
                 << " ;\n\trdfs:seeAlso <orvane.ttl> .\n";

    std::ostringstream plugins;
    plugins << prefixes << projectDescription();
    for (auto& variant : variants)
    {
        // Constructed only so its parameters can be read, and destroyed at the end of each pass.
        BrimwoldAudioProcessor processor;
        plugins << pluginDescription (variant, parameterPortsOf (processor));
    }
    {
        BrimwoldAudioProcessor processor;
        plugins << presetDescriptions (parameterPortsOf (processor));
    }
    plugins << uiDescription();

    // manifest.ttl is written first; if that fails, orvane.ttl is not written.
    if (auto r = write (bundle.getChildFile ("manifest.ttl"), manifest.str()); r.failed())
        return r;
    return write (bundle.getChildFile ("orvane.ttl"), plugins.str());
}
}
