# The framework's window embedding on Linux (what a host uses to show a plug-in's editor) answers a
# resize of the embedded window with a deferred call that does not check its component still exists:
# a window closed soon after it opened could crash. Every target of this build compiles the framework's
# extra GUI module with that call first checking its component.
set(orvane_gui_extra_find0 [==[MessageManager::callAsync ([this] {componentMovedOrResized (owner, true, true);});]==])
set(orvane_gui_extra_with0 [==[MessageManager::callAsync ([this, ownerStillThere = Component::SafePointer<Component> (&owner)]
                                                   {
                                                       if (ownerStillThere != nullptr)
                                                           componentMovedOrResized (owner, true, true);
                                                   });]==])

orvane_mend_module(gui_extra native/juce_XEmbedComponent_linux.cpp)
