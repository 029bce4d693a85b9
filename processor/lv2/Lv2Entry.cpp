// The LV2 bundle's entry points: one descriptor per variant for the plug-in, one for the card's UI.

#include "processor/lv2/Lv2Plugin.h"
#include "processor/lv2/Lv2Ui.h"

#include <lv2/buf-size/buf-size.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>

#include <cstring>

namespace lv2entry
{
namespace
{
    // Walks the host's null-terminated feature array and returns the data of the first entry whose
    // URI matches. It returns null when the array itself is null or nothing matches, so every
    // feature stays optional to callers.
    const void* featureData (const LV2_Feature* const* features, const char* uri)
    {
        if (features != nullptr)
            for (auto* const* f = features; *f != nullptr; ++f)
                if (std::strcmp ((*f)->URI, uri) == 0)
                    return (*f)->data;
        return nullptr;
    }

    // An option's number, whatever numeric atom type the host chose for it; 0 when absent.
    double numericOption (const LV2_Options_Option* options, const LV2_URID_Map* map, const char* key)
    {
        // Without a URID map no key can be compared, so the host's options cannot be read and 0
        // stands for absent.
        if (options == nullptr || map == nullptr)
            return 0.0;

        const auto wanted = map->map (map->handle, key);
        const auto intType = map->map (map->handle, LV2_ATOM__Int);
        const auto longType = map->map (map->handle, LV2_ATOM__Long);
        const auto floatType = map->map (map->handle, LV2_ATOM__Float);
        const auto doubleType = map->map (map->handle, LV2_ATOM__Double);

        // The array ends at an entry whose key is 0 and whose value is null. An entry with only
        // one of those still gets scanned.
        for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        {
            if (o->key != wanted || o->value == nullptr)
                continue;
            // Each branch also checks the size against its type, so the read never runs past the
            // value the host gave. A matching key of another type or size is skipped, and the
            // search goes on to later entries.
            if (o->type == intType && o->size == sizeof (int32_t))
                return *static_cast<const int32_t*> (o->value);
            if (o->type == longType && o->size == sizeof (int64_t))
                return (double) *static_cast<const int64_t*> (o->value);
            if (o->type == floatType && o->size == sizeof (float))
                return *static_cast<const float*> (o->value);
            if (o->type == doubleType && o->size == sizeof (double))
                return *static_cast<const double*> (o->value);
        }
        return 0.0;
    }

    Plugin* asPlugin (LV2_Handle h) { return static_cast<Plugin*> (h); }
    Ui* asUi (LV2UI_Handle h) { return static_cast<Ui*> (h); }

    LV2_Handle instantiate (const LV2_Descriptor* descriptor, double rate, const char*, const LV2_Feature* const* features)
    {
        // The descriptor's URI picks the variant. An unknown URI returns null, which tells the
        // host that instantiation failed.
        const Variant* variant = nullptr;
        for (auto& v : variants)
            if (std::strcmp (v.uri, descriptor->URI) == 0)
                variant = &v;
        if (variant == nullptr)
            return nullptr;

        // Nothing is required of the host: without a block bound the plug-in prepares for a default
        // size and processes longer runs in parts.
        const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
        const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
        auto maxBlock = (int) numericOption (options, map, LV2_BUF_SIZE__maxBlockLength);
        // A reported bound outside 1 to 65536 counts as absent. For example, a host giving 0, or
        // 100000, gets Plugin::defaultMaxBlock.
        if (maxBlock <= 0 || maxBlock > (1 << 16))
            maxBlock = Plugin::defaultMaxBlock;

        return new Plugin (*variant, rate, maxBlock, map);
    }

    const void* pluginExtensionData (const char* uri)
    {
        // One function-local interface serves every instance; the handle passed to each call picks
        // the plugin. The flags and features arguments are ignored.
        static const LV2_State_Interface state {
            [] (LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
            { return asPlugin (h)->save (store, handle); },
            [] (LV2_Handle h, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t, const LV2_Feature* const*)
            { return asPlugin (h)->restore (retrieve, handle); }
        };
        // State is the only plug-in extension offered; every other URI gets null.
        return std::strcmp (uri, LV2_STATE__interface) == 0 ? &state : nullptr;
    }

    LV2_Descriptor descriptorFor (const Variant& variant)
    {
        // The fields follow LV2_Descriptor's order: URI, instantiate, connect_port, activate, run,
        // deactivate, cleanup and extension_data. Deactivate does nothing, and cleanup deletes the
        // Plugin that instantiate allocated.
        return { variant.uri,
                 instantiate,
                 [] (LV2_Handle h, uint32_t port, void* data) { asPlugin (h)->connect (port, data); },
                 [] (LV2_Handle h) { asPlugin (h)->activate(); },
                 [] (LV2_Handle h, uint32_t numFrames) { asPlugin (h)->run (numFrames); },
                 [] (LV2_Handle) {},
                 [] (LV2_Handle h) { delete asPlugin (h); },
                 pluginExtensionData };
    }

    LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char*, const char*, LV2UI_Write_Function write,
                                LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        // The card reaches the running plug-in object directly through instance access and embeds
        // itself in the host's parent window. Without either one it returns null, so UI
        // instantiation fails.
        auto* plugin = static_cast<Plugin*> (const_cast<void*> (featureData (features, LV2_INSTANCE_ACCESS_URI)));
        auto* parent = const_cast<void*> (featureData (features, LV2_UI__parent));
        if (plugin == nullptr || parent == nullptr)
            return nullptr;

        Ui::HostFeatures host;
        host.parentWindow = parent;
        host.write = write;
        host.controller = controller;
        // Resize and touch are optional and stay null when the host does not offer them.
        host.resize = static_cast<const LV2UI_Resize*> (featureData (features, LV2_UI__resize));
        host.touch = static_cast<const LV2UI_Touch*> (featureData (features, LV2_UI__touch));

        const auto* map = static_cast<const LV2_URID_Map*> (featureData (features, LV2_URID__map));
        const auto* options = static_cast<const LV2_Options_Option*> (featureData (features, LV2_OPTIONS__options));
        const auto scale = numericOption (options, map, LV2_UI__scaleFactor);
        // The key is kept so the Ui can recognise a later scale-factor option handed to
        // setOptions; it is 0 without a map.
        host.scaleFactorKey = map != nullptr ? map->map (map->handle, LV2_UI__scaleFactor) : 0;
        // A factor of 2.0 is taken as given. The 0 that numericOption returns when the option is
        // absent, or any value outside 0.5 to 8, leaves the Ui's own default.
        if (scale >= 0.5 && scale <= 8.0)
            host.scaleFactor = (float) scale;

        // The host owns the returned handle and frees it through the UI descriptor's cleanup.
        auto* ui = new Ui (*plugin, host);
        *widget = ui->getWidget();
        return ui;
    }

    const void* uiExtensionData (const char* uri)
    {
        static const LV2UI_Idle_Interface idle { [] (LV2UI_Handle h) { return asUi (h)->idle(); } };
        // The host calls this with the UI's handle, which hostResized receives as the Ui, so the
        // stored feature handle is left null.
        static const LV2UI_Resize resize { nullptr, [] (LV2UI_Feature_Handle h, int w, int height)
                                           { return asUi (h)->hostResized (w, height); } };
        // Get reports success without filling anything in. Set hands every option to the Ui and
        // reports success whatever it held.
        static const LV2_Options_Interface options {
            [] (LV2_Handle, LV2_Options_Option*) -> uint32_t { return LV2_OPTIONS_SUCCESS; },
            [] (LV2_Handle h, const LV2_Options_Option* o) -> uint32_t
            {
                static_cast<Ui*> (h)->setOptions (o);
                return LV2_OPTIONS_SUCCESS;
            }
        };

        if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
            return &idle;
        if (std::strcmp (uri, LV2_UI__resize) == 0)
            return &resize;
        if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
            return &options;
        return nullptr;
    }
}
}

extern "C"
{
LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    using namespace lv2entry;
    // There is one descriptor per variant, built on the first call. The static_assert fails the
    // build when the variant count and this list differ.
    static const LV2_Descriptor descriptors[] { descriptorFor (variants[0]), descriptorFor (variants[1]),
                                                descriptorFor (variants[2]) };
    static_assert (std::size (descriptors) == std::size (variants));
    // Any index past the last descriptor returns null, which ends the host's enumeration.
    return index < std::size (descriptors) ? &descriptors[index] : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    using namespace lv2entry;
    static const LV2UI_Descriptor descriptor {
        uiUri,
        instantiateUi,
        [] (LV2UI_Handle h) { delete asUi (h); },
        [] (LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        { asUi (h)->portEvent (port, size, format, buffer); },
        uiExtensionData
    };
    // One card UI serves all variants, so only index 0 returns a descriptor.
    return index == 0 ? &descriptor : nullptr;
}
}
