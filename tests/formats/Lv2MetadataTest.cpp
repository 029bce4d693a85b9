#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>
#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <serd/serd.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

// The built LV2 bundle's metadata as a strict host reads it: files that parse without a single error,
// the eight parameters with the processor's own names, ranges, defaults and choices, and features that
// a host provides and that the plug-in really needs.
namespace
{
    const std::string bundlePath = ORVANE_LV2_BUNDLE;
    const std::string pluginUri = ORVANE_LV2_URI;

    // What hosts hand to a plug-in, among the features it may require.
    const std::set<std::string> hostFeatures { LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options,
                                               LV2_BUF_SIZE__boundedBlockLength };

    // Owns lilv's nodes for the length of one test.
    struct Nodes
    {
        LilvWorld* world;
        std::vector<LilvNode*> owned;

        ~Nodes()
        {
            for (auto* n : owned)
                lilv_node_free (n);
        }

        const LilvNode* uri (const char* text) { return keep (lilv_new_uri (world, text)); }
        const LilvNode* keep (LilvNode* n) { owned.push_back (n); return n; }
    };

    std::vector<std::string> uris (const LilvNodes* nodes)
    {
        std::vector<std::string> result;
        LILV_FOREACH (nodes, i, nodes)
            result.emplace_back (lilv_node_as_uri (lilv_nodes_get (nodes, i)));
        return result;
    }

    // A minimal host's URID map: every URI gets the next number.
    struct UridMap
    {
        std::map<std::string, LV2_URID> ids;
        LV2_URID_Map feature { this, [] (LV2_URID_Map_Handle h, const char* uri)
                               {
                                   auto& known = static_cast<UridMap*> (h)->ids;
                                   return known.emplace (uri, (LV2_URID) known.size() + 1).first->second;
                               } };
    };
}

class Lv2Metadata : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        world = lilv_world_new();
        // Only the bundle under test: nothing installed on the machine can stand in for it.
        auto* bundle = lilv_new_file_uri (world, nullptr, (bundlePath + "/").c_str());
        lilv_world_load_bundle (world, bundle);
        lilv_node_free (bundle);

        auto* uri = lilv_new_uri (world, pluginUri.c_str());
        plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
        // lilv reads a plug-in's data files on first use of its own accessors; the queries below go to
        // the world directly, so read them now.
        lilv_world_load_resource (world, uri);
        lilv_node_free (uri);
    }

    static void TearDownTestSuite()
    {
        lilv_world_free (world);
        world = nullptr;
        plugin = nullptr;
    }

    void SetUp() override { ASSERT_NE (plugin, nullptr) << pluginUri << " not found in " << bundlePath; }

    static inline LilvWorld* world = nullptr;
    static inline const LilvPlugin* plugin = nullptr;
    Nodes nodes { world, {} };
};

TEST_F (Lv2Metadata, EveryFileParsesWithoutAnError)
{
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File (bundlePath), false, "*.ttl"))
    {
        const auto path = entry.getFile().getFullPathName().toStdString();
        int errors = 0;
        auto* reader = serd_reader_new (SERD_TURTLE, &errors, nullptr, nullptr, nullptr, nullptr, nullptr);
        serd_reader_set_strict (reader, true);
        serd_reader_set_error_sink (reader, [] (void* handle, const SerdError*) {
            ++*static_cast<int*> (handle);
            return SERD_SUCCESS;
        }, &errors);

        const auto status = serd_reader_read_file (reader, (const uint8_t*) path.c_str());
        serd_reader_free (reader);

        EXPECT_EQ (status, SERD_SUCCESS) << path << ": " << serd_strerror (status);
        EXPECT_EQ (errors, 0) << path;
    }

    EXPECT_TRUE (lilv_plugin_verify (plugin));
    const auto name = nodes.keep (lilv_plugin_get_name (plugin));
    EXPECT_STREQ (lilv_node_as_string (name), "Orvane");
}

TEST_F (Lv2Metadata, DeclaresTheParametersAsTheProcessorHasThem)
{
    const auto writable = nodes.uri (LV2_PATCH__writable), readable = nodes.uri (LV2_PATCH__readable);
    const auto label = nodes.uri (LILV_NS_RDFS "label"), value = nodes.uri (LILV_NS_RDF "value");
    const auto minimum = nodes.uri (LV2_CORE__minimum), maximum = nodes.uri (LV2_CORE__maximum);
    const auto defaultValue = nodes.uri (LV2_CORE__default), scalePoint = nodes.uri (LV2_CORE__scalePoint);

    auto* writables = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), writable, nullptr);
    auto* readables = lilv_world_find_nodes (world, lilv_plugin_get_uri (plugin), readable, nullptr);
    const auto written = uris (writables), read = uris (readables);
    lilv_nodes_free (writables);
    lilv_nodes_free (readables);
    EXPECT_EQ (std::set<std::string> (read.begin(), read.end()), std::set<std::string> (written.begin(), written.end()));

    const auto numberOf = [&] (const LilvNode* subject, const LilvNode* predicate)
    {
        auto* n = lilv_world_get (world, subject, predicate, nullptr);
        const auto result = n != nullptr && (lilv_node_is_float (n) || lilv_node_is_int (n)) ? lilv_node_as_float (n) : -1.0e9f;
        lilv_node_free (n);
        return result;
    };
    const auto textOf = [&] (const LilvNode* subject, const LilvNode* predicate)
    {
        auto* n = lilv_world_get (world, subject, predicate, nullptr);
        const std::string result = n != nullptr ? lilv_node_as_string (n) : "";
        lilv_node_free (n);
        return result;
    };

    // The parameters as the host sees them, by label.
    std::map<std::string, const LilvNode*> byLabel;
    for (const auto& uri : written)
    {
        const auto node = nodes.uri (uri.c_str());
        byLabel[textOf (node, label)] = node;
    }

    BrimwoldAudioProcessor processor;
    ASSERT_EQ (written.size(), processor.getParameters().size());

    for (auto* p : processor.getParameters())
    {
        auto& parameter = dynamic_cast<juce::RangedAudioParameter&> (*p);
        const auto name = parameter.getName (64).toStdString();
        const auto found = byLabel.find (name);
        ASSERT_NE (found, byLabel.end()) << name << " is not among the declared parameters";
        const auto node = found->second;

        const auto& range = parameter.getNormalisableRange();
        EXPECT_FLOAT_EQ (numberOf (node, minimum), range.start) << name;
        EXPECT_FLOAT_EQ (numberOf (node, maximum), range.end) << name;
        // Exactly: a host starts from this default, and a state round trip must not seem to change it.
        EXPECT_EQ (numberOf (node, defaultValue), parameter.convertFrom0to1 (parameter.getDefaultValue())) << name;

        // Choices and switches name every step; continuous parameters have no steps to name.
        std::map<float, std::string> points;
        auto* pointNodes = lilv_world_find_nodes (world, node, scalePoint, nullptr);
        LILV_FOREACH (nodes, i, pointNodes)
        {
            const auto point = lilv_nodes_get (pointNodes, i);
            points[numberOf (point, value)] = textOf (point, label);
        }
        lilv_nodes_free (pointNodes);

        std::map<float, std::string> expected;
        if (parameter.isDiscrete())
            for (const auto& text : parameter.getAllValueStrings())
                expected[(float) expected.size()] = text.toStdString();
        EXPECT_EQ (points, expected) << name;
    }
}

TEST_F (Lv2Metadata, OffersStereoAudioAndTheHostsControlPorts)
{
    const auto audio = nodes.uri (LV2_CORE__AudioPort), input = nodes.uri (LV2_CORE__InputPort);
    const auto output = nodes.uri (LV2_CORE__OutputPort), atom = nodes.uri (LV2_ATOM__AtomPort);

    struct Count { int in = 0, out = 0; };
    Count audioPorts, atomPorts;
    for (uint32_t i = 0; i < lilv_plugin_get_num_ports (plugin); ++i)
    {
        const auto* port = lilv_plugin_get_port_by_index (plugin, i);
        auto& count = lilv_port_is_a (plugin, port, audio) ? audioPorts : atomPorts;
        if (! lilv_port_is_a (plugin, port, audio) && ! lilv_port_is_a (plugin, port, atom))
            continue;
        count.in += lilv_port_is_a (plugin, port, input) ? 1 : 0;
        count.out += lilv_port_is_a (plugin, port, output) ? 1 : 0;
    }

    EXPECT_EQ (audioPorts.in, 2);
    EXPECT_EQ (audioPorts.out, 2);
    EXPECT_EQ (atomPorts.in, 1) << "parameter changes reach the plug-in as patch messages";
    EXPECT_EQ (atomPorts.out, 1);
    EXPECT_NE (lilv_plugin_get_port_by_designation (plugin, input, nodes.uri (LV2_CORE_PREFIX "enabled")), nullptr);
}

TEST_F (Lv2Metadata, RequiresOnlyFeaturesHostsProvideAndNeedsEachOne)
{
    auto* required = lilv_plugin_get_required_features (plugin);
    const auto declared = uris (required);
    lilv_nodes_free (required);

    for (const auto& feature : declared)
        EXPECT_EQ (hostFeatures.count (feature), 1u) << feature << " is no feature a host can be expected to provide";

    // A host that offers exactly the declared features gets an instance; one that leaves any of them
    // out gets none, so none of them is declared for nothing.
    UridMap map;
    const auto blockUrid = map.feature.map (map.feature.handle, LV2_BUF_SIZE__maxBlockLength);
    const auto intUrid = map.feature.map (map.feature.handle, LV2_ATOM__Int);
    const int32_t maxBlock = 512;
    const LV2_Options_Option options[] { { LV2_OPTIONS_INSTANCE, 0, blockUrid, sizeof maxBlock, intUrid, &maxBlock },
                                         { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    const std::map<std::string, LV2_Feature> offered { { LV2_URID__map, { LV2_URID__map, &map.feature } },
                                                       { LV2_OPTIONS__options, { LV2_OPTIONS__options, (void*) options } },
                                                       { LV2_BUF_SIZE__boundedBlockLength, { LV2_BUF_SIZE__boundedBlockLength, nullptr } } };

    const auto instantiate = [&] (const std::string& leftOut)
    {
        std::vector<const LV2_Feature*> features;
        for (const auto& feature : declared)
            if (feature != leftOut && offered.count (feature) == 1)
                features.push_back (&offered.at (feature));
        features.push_back (nullptr);
        return lilv_plugin_instantiate (plugin, 48000.0, features.data());
    };

    auto* instance = instantiate ({});
    ASSERT_NE (instance, nullptr) << "no instance with every declared feature";
    EXPECT_NE (lilv_instance_get_extension_data (instance, LV2_STATE__interface), nullptr)
        << "declares state:interface but does not provide it";
    lilv_instance_free (instance);

    for (const auto& feature : declared)
    {
        auto* without = instantiate (feature);
        EXPECT_EQ (without, nullptr) << "instantiated without " << feature << ", which it declares as required";
        if (without != nullptr)
            lilv_instance_free (without);
    }
}

TEST_F (Lv2Metadata, NamesNoFileAsTheAuthorsHomeOrAddress)
{
    const auto name = nodes.keep (lilv_plugin_get_author_name (plugin));
    ASSERT_NE (name, nullptr);
    EXPECT_STREQ (lilv_node_as_string (name), "Brimwold");

    const struct Row { const char* what; LilvNode* node; } rows[] {
        { "homepage", lilv_plugin_get_author_homepage (plugin) },
        { "e-mail", lilv_plugin_get_author_email (plugin) },
    };
    for (const auto& row : rows)
    {
        nodes.keep (row.node);
        // Unset is fine; a file, such as the metadata itself, is no author's homepage or address.
        if (row.node != nullptr)
        {
            EXPECT_NE (std::strncmp (lilv_node_as_uri (row.node), "file:", 5), 0) << row.what << ": " << lilv_node_as_uri (row.node);
        }
    }
}
