/*
 * Tests the built LV2 bundle by reading it through serd and lilv the way a host would. One
 * BundleWorld is created in SetUpTestSuite and shared by every test; each test's fixture gets its
 * own Nodes, which frees every lilv node the test created when the test ends. The parameterPorts
 * table is the expected side for parameter ports and for mapping preset values, and
 * lv2entry::layoutOf gives each port's index per variant. Every test walks lv2entry::variants and
 * tags each failure with the variant and the port symbol.
 */
#include "formats/Lv2TestHost.h"

#include "processor/FactoryPresets.h"
#include "processor/lv2/Lv2Variants.h"

#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/presets/presets.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/units/units.h>
#include <serd/serd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

// The built bundle's metadata as a strict host reads it: files that parse without a single error, a
// control port per parameter in the processor's own names, ranges, defaults and choices, the host's
// ports all optional to connect, nothing required of the host, and the factory presets by name.
namespace
{
// Owns lilv's nodes for the length of one test.
struct Nodes
{
    LilvWorld* world;
    // Every node passed through keep, in order. A null node can land here too, such as an unset
    // author homepage in the last test.
    std::vector<LilvNode*> owned;

    // Pointers handed out by uri and keep dangle once this runs, so they must not outlive the test
    // that made them.
    ~Nodes()
    {
        for (auto* n : owned)
            lilv_node_free (n);
    }

    // Makes a new node on every call, even for the same text, so each call inside a loop adds one
    // more entry to owned, all freed at the end of the test.
    const LilvNode* uri (const char* text) { return keep (lilv_new_uri (world, text)); }
    // Takes over a node that lilv handed to the caller and returns it, so a call such as
    // lilv_plugin_get_name can be used inline and still be freed.
    const LilvNode* keep (LilvNode* n)
    {
        owned.push_back (n);
        return n;
    }
};

// Copies each node's string form in lilv's iteration order, so a collection can be compared with
// EXPECT_EQ and printed on failure. The caller still owns and frees the collection.
std::vector<std::string> strings (const LilvNodes* nodes)
{
    std::vector<std::string> result;
    LILV_FOREACH (nodes, i, nodes)
    result.emplace_back (lilv_node_as_string (lilv_nodes_get (nodes, i)));
    return result;
}

// Chooses the port properties the test expects: toggle means lv2:toggled only, choice means
// lv2:enumeration plus lv2:integer plus one scale point per step, and continuous means none of
// these.
enum class Kind
{
    continuous,
    choice,
    toggle
};

// A parameter's port as hosts must see it: the card's numbers, and the one linear map from them to
// the normalised value (v = x / max, or 1 - x / max where the card counts the other way).
struct ExpectedParameterPort
{
    // Both the processor's parameter id and the port's lv2:symbol.
    const char* symbol;
    Kind kind;
    // Upper bound of the port; the lower bound is always expected to be 0.
    float maximum;
    // Only hfEmphasis sets this. Its port value of 25 out of 100 maps to 1 - 0.25 = 0.75.
    bool reversed;
    // Null means the port must declare no units:unit at all.
    const char* unit;
    // Ports added after the first release: sessions saved before leave them unconnected.
    bool optional = false;

    // Example: mix with maximum 100 and a port value of 50 gives 50 / 100 = 0.5. Preset checks use
    // this only for continuous ports.
    float normalised (float portValue) const
    {
        const float proportion = portValue / maximum;
        return reversed ? 1.0f - proportion : proportion;
    }
};

// Rows must follow processor.getParameters() order, because row i is checked against parameter i.
// The last four rows are the ones marked optional.
const ExpectedParameterPort parameterPorts[] {
    {"peakReduction", Kind::continuous, 10.0f, false, nullptr},
    {"gain", Kind::continuous, 10.0f, false, nullptr},
    {"compLimit", Kind::choice, 1.0f, false, nullptr},
    {"meter", Kind::choice, 2.0f, false, nullptr},
    {"hfEmphasis", Kind::continuous, 100.0f, true, nullptr},
    {"mix", Kind::continuous, 100.0f, false, LV2_UNITS__pc},
    {"power", Kind::toggle, 1.0f, false, nullptr},
    {"bypass", Kind::toggle, 1.0f, false, nullptr},
    {"detectorHighPass", Kind::choice, 5.0f, false, nullptr, true},
    {"stereoLink", Kind::choice, 1.0f, false, nullptr, true},
    {"key", Kind::choice, 1.0f, false, nullptr, true},
    {"keyListen", Kind::toggle, 1.0f, false, nullptr, true},
};
} // namespace

class Lv2Metadata : public ::testing::Test
{
protected:
    // Runs once, before any fixture is constructed. The bundle must exist by then, because each
    // fixture's nodes member is initialised from bundle->get().
    static void SetUpTestSuite()
    {
        bundle = std::make_unique<lv2test::BundleWorld>();
        // lilv reads a plug-in's data files on first use of its own accessors; some queries below go
        // to the world directly, so read them now.
        for (const auto& variant : lv2entry::variants)
        {
            // This node is needed only for the load call, so it is freed straight away rather than
            // kept in a Nodes.
            auto* uri = lilv_new_uri (bundle->get(), variant.uri);
            lilv_world_load_resource (bundle->get(), uri);
            lilv_node_free (uri);
        }
    }
    // Runs after every test's fixture, and with it every Nodes, has already been destroyed.
    static void TearDownTestSuite() { bundle.reset(); }

    // Uses EXPECT rather than ASSERT so the missing plug-in is reported, and returns null. Each
    // caller then asserts, skips, or checks before use.
    const LilvPlugin* pluginFor (const lv2entry::Variant& variant)
    {
        const auto* plugin = bundle->plugin (variant.uri);
        EXPECT_NE (plugin, nullptr) << variant.uri << " not found in " << ORVANE_LV2_BUNDLE;
        return plugin;
    }

    const LilvPort* port (const LilvPlugin* plugin, uint32_t index)
    {
        return lilv_plugin_get_port_by_index (plugin, index);
    }

    // The property URI node is owned by this test's nodes and freed when the test ends.
    bool hasProperty (const LilvPlugin* plugin, const LilvPort* p, const char* property)
    {
        return lilv_port_has_property (plugin, p, nodes.uri (property));
    }

    std::string symbolOf (const LilvPlugin* plugin, const LilvPort* p)
    {
        return lilv_node_as_string (lilv_port_get_symbol (plugin, p));
    }

    // Static inline, so one world is shared by every test in the suite.
    static inline std::unique_ptr<lv2test::BundleWorld> bundle;
    Nodes nodes {bundle->get(), {}};
};

// Checks both the reader's status and the sink's count, so an error is caught whichever of the two
// reports it. The directory walk is not recursive and covers only .ttl files.
TEST_F (Lv2Metadata, EveryFileParsesWithoutAnError)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (ORVANE_LV2_BUNDLE), false, "*.ttl"))
    {
        const auto path = entry.getFile().getFullPathName().toStdString();
        int errors = 0;
        // Every file gets a fresh reader, so the error count and strict mode apply to that file
        // alone.
        auto* reader = serd_reader_new (SERD_TURTLE, &errors, nullptr, nullptr, nullptr, nullptr, nullptr);
        serd_reader_set_strict (reader, true);
        serd_reader_set_error_sink (
            reader,
            [] (void* handle, const SerdError*)
            {
                // The handle is &errors, passed after this lambda. Returning success lets the
                // reader keep counting.
                ++*static_cast<int*> (handle);
                return SERD_SUCCESS;
            },
            &errors);

        const auto status = serd_reader_read_file (reader, (const uint8_t*) path.c_str());
        serd_reader_free (reader);

        EXPECT_EQ (status, SERD_SUCCESS) << path << ": " << serd_strerror (status);
        EXPECT_EQ (errors, 0) << path;
    }

    // Second pass: lilv's own verification and the plug-in name of each variant. The name node is
    // kept because lilv hands it over to be freed.
    for (const auto& variant : lv2entry::variants)
        if (const auto* plugin = pluginFor (variant))
        {
            EXPECT_TRUE (lilv_plugin_verify (plugin)) << variant.uri;
            EXPECT_STREQ (lilv_node_as_string (nodes.keep (lilv_plugin_get_name (plugin))), variant.name);
        }
}

TEST_F (Lv2Metadata, DeclaresAControlPortPerParameterAsTheProcessorHasIt)
{
    // The processor is the source of truth for ids, names, defaults and choice strings.
    BrimwoldAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    // Stops the test if the counts differ, because the loop below indexes parameterPorts by the
    // processor's parameter index.
    ASSERT_EQ (parameters.size(), (int) std::size (parameterPorts));

    for (const auto& variant : lv2entry::variants)
    {
        const auto* plugin = pluginFor (variant);
        ASSERT_NE (plugin, nullptr);
        // Maps a parameter number to its port index for this variant's channel and key layout.
        const auto layout = lv2entry::layoutOf (variant, (uint32_t) parameters.size());
        ASSERT_EQ (lilv_plugin_get_num_ports (plugin), layout.numPorts()) << variant.uri;

        std::vector<float> minima (layout.numPorts()), maxima (layout.numPorts()), defaults (layout.numPorts());
        // Fills a minimum, maximum and default for every port of the plug-in, so the arrays are
        // sized to the full port count and indexed by port index.
        lilv_plugin_get_port_ranges_float (plugin, minima.data(), maxima.data(), defaults.data());

        for (int i = 0; i < parameters.size(); ++i)
        {
            const auto& expected = parameterPorts[i];
            // A parameter that is not a RangedAudioParameter throws std::bad_cast here, which
            // fails the test.
            auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*parameters[i]);
            const auto where = std::string (variant.name) + ", " + expected.symbol;
            const auto index = layout.parameter ((uint32_t) i);
            const auto* p = port (plugin, index);
            ASSERT_NE (p, nullptr) << where;

            // In the host's parameter order, named as the card names it; the symbol is the id.
            EXPECT_EQ (parameter.getParameterID(), expected.symbol) << where;
            EXPECT_EQ (symbolOf (plugin, p), expected.symbol) << where;
            EXPECT_STREQ (lilv_node_as_string (nodes.keep (lilv_port_get_name (plugin, p))),
                          parameter.getName (128).toRawUTF8())
                << where;
            EXPECT_TRUE (lilv_port_is_a (plugin, p, nodes.uri (LV2_CORE__InputPort))) << where;
            EXPECT_TRUE (lilv_port_is_a (plugin, p, nodes.uri (LV2_CORE__ControlPort))) << where;

            // Compared exactly, with no tolerance, like the maximum below.
            EXPECT_EQ (minima[index], 0.0f) << where;
            EXPECT_EQ (maxima[index], expected.maximum) << where;
            // Exactly: a host starts from this default, and a session saved at once must not seem to
            // have moved the parameter.
            EXPECT_EQ (expected.normalised (defaults[index]), parameter.getDefaultValue())
                << where << ": default " << defaults[index];

            EXPECT_EQ (hasProperty (plugin, p, LV2_CORE__toggled), expected.kind == Kind::toggle) << where;
            EXPECT_EQ (hasProperty (plugin, p, LV2_CORE__enumeration), expected.kind == Kind::choice) << where;
            // Only choice ports are integer; toggles declare toggled alone.
            EXPECT_EQ (hasProperty (plugin, p, LV2_CORE__integer), expected.kind == Kind::choice) << where;
            EXPECT_EQ (hasProperty (plugin, p, LV2_CORE__connectionOptional), expected.optional)
                << where << ": only the parameters added since the first release may be left unconnected";

            auto* units = lilv_port_get_value (plugin, p, nodes.uri (LV2_UNITS__unit));
            // Either exactly the one declared unit or none, so a second unit or a missing unit
            // both fail.
            EXPECT_EQ (strings (units), expected.unit != nullptr ? std::vector<std::string> {expected.unit}
                                                                 : std::vector<std::string> {})
                << where;
            lilv_nodes_free (units);

            // Choices name every step by the processor's own words; other ports have no steps to name.
            std::map<float, std::string> points, expectedPoints;
            // Scale points are keyed by value, so their order in the file does not matter, and two
            // labels at the same value collapse into one.
            auto* scalePoints = lilv_port_get_scale_points (plugin, p);
            LILV_FOREACH (scale_points, s, scalePoints)
            {
                const auto* point = lilv_scale_points_get (scalePoints, s);
                points[lilv_node_as_float (lilv_scale_point_get_value (point))] =
                    lilv_node_as_string (lilv_scale_point_get_label (point));
            }
            lilv_scale_points_free (scalePoints);
            if (expected.kind == Kind::choice)
                for (const auto& text : parameter.getAllValueStrings())
                    expectedPoints[(float) expectedPoints.size()] = text.toStdString();
            EXPECT_EQ (points, expectedPoints) << where;
        }
    }
}

// Sessions name ports by index as well as by symbol: every port the first release had stays where it
// was, and what came since follows all of them. Spelled out, not worked out, so the layout cannot
// move the ports and its own check with them.
TEST_F (Lv2Metadata, KeepsEveryPortWhereTheFirstReleaseHadIt)
{
    // The ten control ports of the first release in order, meters included.
    const std::vector<std::string> firstRelease {"peakReduction", "gain", "compLimit", "meter", "hfEmphasis",
                                                 "mix", "power", "bypass", "gainReduction", "outputLevel"};
    const std::vector<std::string> options {"detectorHighPass", "stereoLink", "key", "keyListen"};
    const auto concat = [] (std::vector<std::vector<std::string>> parts)
    {
        std::vector<std::string> all;
        for (auto& part : parts)
            all.insert (all.end(), part.begin(), part.end());
        return all;
    };
    // Host-facing ports that follow the audio ports, ahead of the parameters.
    const std::vector<std::string> host {"in", "out", "latency", "freeWheeling", "enabled"};

    // Variant 0 has two audio channels, variant 1 has one, and variant 2 is stereo with two key
    // inputs placed after everything else.
    const std::map<std::string, std::vector<std::string>> expected {
        {lv2entry::variants[0].uri,
         concat ({{"audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2"}, host, firstRelease, options})},
        {lv2entry::variants[1].uri, concat ({{"audio_in_1", "audio_out_1"}, host, firstRelease, options})},
        {lv2entry::variants[2].uri, concat ({{"audio_in_1", "audio_in_2", "audio_out_1", "audio_out_2"}, host,
                                             firstRelease, options, {"key_in_1", "key_in_2"}})},
    };

    for (const auto& variant : lv2entry::variants)
    {
        const auto* plugin = pluginFor (variant);
        ASSERT_NE (plugin, nullptr);
        std::vector<std::string> symbols;
        for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
            symbols.push_back (symbolOf (plugin, port (plugin, i)));
        EXPECT_EQ (symbols, expected.at (variant.uri)) << variant.uri;
    }
    // Pins the numbers independently of the concatenation. With four audio and five host ports
    // ahead, peakReduction sits at 4 + 5 = 9 and outputLevel at 9 + 9 = 18. at() throws if
    // pluginUri is not one of the map's keys.
    EXPECT_EQ (expected.at (lv2entry::pluginUri)[9], "peakReduction");
    EXPECT_EQ (expected.at (lv2entry::pluginUri)[18], "outputLevel");
}

// Audio where the first release had it, then the host's own ports and the meters, each of which a host
// may leave unconnected.
TEST_F (Lv2Metadata, OffersTheHostsPortsAndMetersAllOptionalToConnect)
{
    struct HostPort
    {
        // Pointer to the PortLayout accessor that gives this port's index in the variant being
        // tested.
        uint32_t (lv2entry::PortLayout::*index)() const noexcept;
        const char* symbol;
        const char* direction;
        const char* type;
        const char* designation;
        const char* unit;
    };
    const HostPort hostPorts[] {
        {&lv2entry::PortLayout::controlIn, "in", LV2_CORE__InputPort, LV2_ATOM__AtomPort, nullptr, nullptr},
        {&lv2entry::PortLayout::controlOut, "out", LV2_CORE__OutputPort, LV2_ATOM__AtomPort, nullptr, nullptr},
        {&lv2entry::PortLayout::latency, "latency", LV2_CORE__OutputPort, LV2_CORE__ControlPort, LV2_CORE__latency,
         LV2_UNITS__frame},
        {&lv2entry::PortLayout::freeWheeling, "freeWheeling", LV2_CORE__InputPort, LV2_CORE__ControlPort,
         LV2_CORE__freeWheeling, nullptr},
        {&lv2entry::PortLayout::enabled, "enabled", LV2_CORE__InputPort, LV2_CORE__ControlPort,
         LV2_CORE_PREFIX "enabled", nullptr},
        {&lv2entry::PortLayout::gainReduction, "gainReduction", LV2_CORE__OutputPort, LV2_CORE__ControlPort, nullptr,
         LV2_UNITS__db},
        {&lv2entry::PortLayout::outputLevel, "outputLevel", LV2_CORE__OutputPort, LV2_CORE__ControlPort, nullptr,
         LV2_UNITS__db},
    };

    for (const auto& variant : lv2entry::variants)
    {
        const auto* plugin = pluginFor (variant);
        ASSERT_NE (plugin, nullptr);
        // Sized from the table rather than the processor. The test at 170 checks that both have
        // the same count.
        const auto layout = lv2entry::layoutOf (variant, (uint32_t) std::size (parameterPorts));

        for (uint32_t ch = 0; ch < layout.numChannels; ++ch)
        {
            const auto *in = port (plugin, layout.audioIn (ch)), *out = port (plugin, layout.audioOut (ch));
            ASSERT_TRUE (in != nullptr && out != nullptr);
            EXPECT_TRUE (lilv_port_is_a (plugin, in, nodes.uri (LV2_CORE__AudioPort)) &&
                         lilv_port_is_a (plugin, in, nodes.uri (LV2_CORE__InputPort)));
            EXPECT_TRUE (lilv_port_is_a (plugin, out, nodes.uri (LV2_CORE__AudioPort)) &&
                         lilv_port_is_a (plugin, out, nodes.uri (LV2_CORE__OutputPort)));
        }
        // Each channel has one input and one output, plus the key inputs. For example, 2 channels
        // and 2 key channels give 2 * 2 + 2 = 6 audio ports.
        EXPECT_EQ (lilv_plugin_get_num_ports_of_class (plugin, nodes.uri (LV2_CORE__AudioPort), nullptr),
                   2 * layout.numChannels + layout.numKeyChannels);
        for (uint32_t ch = 0; ch < layout.numKeyChannels; ++ch)
        {
            const auto* key = port (plugin, layout.keyIn (ch));
            ASSERT_NE (key, nullptr) << variant.name;
            const auto where = std::string (variant.name) + ", " + symbolOf (plugin, key);
            EXPECT_EQ (symbolOf (plugin, key), "key_in_" + std::to_string (ch + 1));
            EXPECT_TRUE (lilv_port_is_a (plugin, key, nodes.uri (LV2_CORE__AudioPort))
                         && lilv_port_is_a (plugin, key, nodes.uri (LV2_CORE__InputPort)))
                << where;
            EXPECT_TRUE (hasProperty (plugin, key, LV2_CORE_PREFIX "isSideChain")) << where;
            EXPECT_TRUE (hasProperty (plugin, key, LV2_CORE__connectionOptional)) << where;
        }

        for (const auto& expected : hostPorts)
        {
            const auto where = std::string (variant.name) + ", " + expected.symbol;
            // Calls the member accessor on this variant's layout to get the port index.
            const auto* p = port (plugin, (layout.*expected.index)());
            ASSERT_NE (p, nullptr) << where;
            EXPECT_EQ (symbolOf (plugin, p), expected.symbol) << where;
            EXPECT_TRUE (lilv_port_is_a (plugin, p, nodes.uri (expected.direction))) << where;
            EXPECT_TRUE (lilv_port_is_a (plugin, p, nodes.uri (expected.type))) << where;
            EXPECT_TRUE (hasProperty (plugin, p, LV2_CORE__connectionOptional)) << where;

            if (expected.designation != nullptr)
            {
                // The designation lookup must find this very port, not just any port with that
                // designation.
                EXPECT_EQ (lilv_plugin_get_port_by_designation (plugin, nodes.uri (expected.direction),
                                                                nodes.uri (expected.designation)),
                           p)
                    << where;
            }

            auto* units = lilv_port_get_value (plugin, p, nodes.uri (LV2_UNITS__unit));
            EXPECT_EQ (strings (units), expected.unit != nullptr ? std::vector<std::string> {expected.unit}
                                                                 : std::vector<std::string> {})
                << where;
            lilv_nodes_free (units);
        }

        const auto* latency = port (plugin, layout.latency());
        // The latency port must also be flagged as the one that reports latency, beyond its
        // designation.
        EXPECT_TRUE (hasProperty (plugin, latency, LV2_CORE__reportsLatency));
        const auto* enabled = port (plugin, layout.enabled());
        EXPECT_TRUE (hasProperty (plugin, enabled, LV2_CORE__toggled));
        LilvNode* enabledDefault = nullptr;
        // The default comes first in lilv's argument order; minimum and maximum are not requested.
        lilv_port_get_range (plugin, enabled, &enabledDefault, nullptr, nullptr);
        ASSERT_NE (enabledDefault, nullptr);
        // The default node is kept so it is freed with the test's other nodes.
        EXPECT_EQ (lilv_node_as_float (nodes.keep (enabledDefault)), 1.0f)
            << variant.name << ": enabled until the host says otherwise";
    }
}

// Any host can load it: nothing is required, it instantiates with no features at all, and offers what
// it declares.
TEST_F (Lv2Metadata, RequiresNothingOfTheHostAndOffersWhatItDeclares)
{
    for (const auto& variant : lv2entry::variants)
    {
        const auto* plugin = pluginFor (variant);
        ASSERT_NE (plugin, nullptr);

        // The collection is turned into strings first, so any required feature is printed by URI
        // on failure.
        auto* required = lilv_plugin_get_required_features (plugin);
        EXPECT_EQ (strings (required), std::vector<std::string> {}) << variant.uri;
        lilv_nodes_free (required);

        // Asked of the world directly, which relies on the resources loaded in SetUpTestSuite.
        EXPECT_TRUE (lilv_world_ask (bundle->get(), lilv_plugin_get_uri (plugin), nodes.uri (LILV_NS_RDF "type"),
                                     nodes.uri (LV2_CORE__CompressorPlugin)))
            << variant.uri << " is no compressor";

        // Raised from the first release, so hosts know its ports changed.
        auto* minor =
            lilv_world_get (bundle->get(), lilv_plugin_get_uri (plugin), nodes.uri (LV2_CORE__minorVersion), nullptr);
        ASSERT_NE (minor, nullptr) << variant.uri;
        // The node is kept only so it is freed; it must read as the integer 3.
        EXPECT_EQ (lilv_node_as_int (nodes.keep (minor)), 3) << variant.uri;

        EXPECT_TRUE (lilv_plugin_has_extension_data (plugin, nodes.uri (LV2_STATE__interface)));
        // Null features, as the most limited host would pass, at the test host's sample rate.
        auto* instance = lilv_plugin_instantiate (plugin, lv2test::sampleRate, nullptr);
        ASSERT_NE (instance, nullptr) << variant.uri << ": no instance without features";
        EXPECT_NE (lilv_instance_get_extension_data (instance, LV2_STATE__interface), nullptr);
        lilv_instance_free (instance);
    }
}

// Hosts list presets by their labels, so each factory preset is there under its name, for both variants,
// with a value for each parameter a preset sets, in the port's own numbers that map back to exactly the
// preset's value; the session's own meter, power and bypass ports are left out.
TEST_F (Lv2Metadata, OffersEachFactoryPresetByNameWithItsPortValues)
{
    // Keyed by name, so two factory presets with the same name would collapse into one entry.
    std::map<std::string, const FactoryPreset*> expected;
    for (const auto& preset : factoryPresets())
        expected[preset.name] = &preset;

    for (const auto& variant : lv2entry::variants)
    {
        const auto* plugin = pluginFor (variant);
        // pluginFor has already recorded the failure, so this variant is skipped and the rest are
        // still checked.
        if (plugin == nullptr)
            continue;

        auto* related = lilv_plugin_get_related (plugin, nodes.uri (LV2_PRESETS__Preset));
        std::map<std::string, const FactoryPreset*> found;
        LILV_FOREACH (nodes, i, related)
        {
            const auto* preset = lilv_nodes_get (related, i);
            // Loads the preset's own data, so its label and port values can be queried from the
            // world.
            lilv_world_load_resource (bundle->get(), preset);
            auto* label = lilv_world_get (bundle->get(), preset, nodes.uri (LILV_NS_RDFS "label"), nullptr);
            ASSERT_NE (label, nullptr) << lilv_node_as_string (preset) << " has no label";
            const std::string name = lilv_node_as_string (label);
            lilv_node_free (label);

            const auto known = expected.find (name);
            // A preset that is not in the table ends the test, since there would be no values to
            // compare it against.
            ASSERT_NE (known, expected.end()) << "a preset the table does not have: " << name;
            found[name] = known->second;

            std::map<std::string, float> portValues;
            auto* ports = lilv_world_find_nodes (bundle->get(), preset, nodes.uri (LV2_CORE__port), nullptr);
            LILV_FOREACH (nodes, p, ports)
            {
                const auto* port = lilv_nodes_get (ports, p);
                auto* symbol = lilv_world_get (bundle->get(), port, nodes.uri (LV2_CORE__symbol), nullptr);
                auto* value = lilv_world_get (bundle->get(), port, nodes.uri (LV2_PRESETS__value), nullptr);
                // Port entries without both a symbol and a value are skipped, so they also drop
                // out of the size check below.
                if (symbol != nullptr && value != nullptr)
                    portValues[lilv_node_as_string (symbol)] = lilv_node_as_float (value);
                lilv_node_free (symbol);
                lilv_node_free (value);
            }
            lilv_nodes_free (ports);

            const auto values = known->second->values();
            // The preset must set exactly as many ports as the table has values, so the meter,
            // power and bypass ports must be absent unless the preset sets them.
            EXPECT_EQ (portValues.size(), values.size()) << name;
            for (const auto& [id, normalised] : values)
                for (const auto& port : parameterPorts)
                    if (id == port.symbol)
                    {
                        ASSERT_EQ (portValues.count (port.symbol), 1u) << name << " sets no " << port.symbol;
                        // Continuous ports go through normalised, which handles hfEmphasis's
                        // reversal. Choices and toggles divide by the maximum: for example, meter
                        // at 1 gives 1 / 2 = 0.5.
                        const auto mapped = port.kind == Kind::continuous ? port.normalised (portValues[port.symbol])
                                                                          : portValues[port.symbol] / port.maximum;
                        EXPECT_EQ (mapped, normalised) << name << " " << port.symbol;
                    }
        }
        lilv_nodes_free (related);
        // Both maps hold the same preset pointers under the same names, so a preset missing from
        // this variant fails here.
        EXPECT_EQ (found, expected) << variant.uri;
    }
}

TEST_F (Lv2Metadata, DeclaresTheCardAsAnX11UiInTheSameBinary)
{
    for (const auto& variant : lv2entry::variants)
    {
        const auto* plugin = pluginFor (variant);
        ASSERT_NE (plugin, nullptr);
        auto* uis = lilv_plugin_get_uis (plugin);
        // Exactly one UI per variant, and it must be the card's UI URI.
        ASSERT_EQ (lilv_uis_size (uis), 1u) << variant.uri;
        const auto* ui = lilv_uis_get (uis, lilv_uis_begin (uis));
        EXPECT_STREQ (lilv_node_as_uri (lilv_ui_get_uri (ui)), lv2entry::uiUri);
        EXPECT_TRUE (lilv_ui_is_a (ui, nodes.uri (LV2_UI__X11UI)));
        // The UI's binary URI must match the plug-in's library URI.
        EXPECT_STREQ (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)),
                      lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)));
        lilv_uis_free (uis);
    }
}

TEST_F (Lv2Metadata, NamesNoFileAsTheAuthorsHomeOrAddress)
{
    // The author data is checked on the first variant only.
    const auto* plugin = pluginFor (lv2entry::variants[0]);
    ASSERT_NE (plugin, nullptr);
    const auto name = nodes.keep (lilv_plugin_get_author_name (plugin));
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name), "Brimwold");

    const struct Row
    {
        const char* what;
        LilvNode* node;
    } rows[] {
        {"homepage", lilv_plugin_get_author_homepage (plugin)},
        {"e-mail", lilv_plugin_get_author_email (plugin)},
    };
    for (const auto& row : rows)
    {
        // Kept before the null check so a returned node is always freed.
        nodes.keep (row.node);
        // Unset is fine; a file, such as the metadata itself, is no author's homepage or address.
        if (row.node != nullptr)
        {
            // The 5 is the length of "file:", so only that prefix is compared.
            EXPECT_NE (std::strncmp (lilv_node_as_uri (row.node), "file:", 5), 0)
                << row.what << ": " << lilv_node_as_uri (row.node);
        }
    }
}
