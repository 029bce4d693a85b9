#!/usr/bin/env bash
# Installs what is missing, builds the plug-in, installs the VST3 and LV2 bundles into the user's
# plug-in folders and starts the standalone app.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

orvane_install_packages
orvane_configure -DORVANE_BUILD_TESTS=OFF -DORVANE_BUILD_BENCH=OFF
orvane_build --target Orvane_VST3 Orvane_LV2 Orvane_Standalone orvane-render

artefacts="$ORVANE_BUILD/Orvane_artefacts/${ORVANE_BUILD_TYPE:-Release}"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
# Replace the bundles whole, so files a newer build no longer has do not linger.
rm -rf "$HOME/.vst3/Orvane.vst3" "$HOME/.lv2/Orvane.lv2"
cp -R "$artefacts/VST3/Orvane.vst3" "$HOME/.vst3/"
cp -R "$artefacts/LV2/Orvane.lv2" "$HOME/.lv2/"
echo "installed $HOME/.vst3/Orvane.vst3 and $HOME/.lv2/Orvane.lv2"

if [ "${ORVANE_NO_LAUNCH:-0}" = 1 ]; then
    exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: not starting the standalone app ($artefacts/Standalone/Orvane)"
    exit 0
fi
exec "$artefacts/Standalone/Orvane"
