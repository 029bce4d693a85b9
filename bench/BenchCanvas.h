#pragma once

#include <juce_graphics/juce_graphics.h>

// Paints into a device-size image through a scaling transform, as a window at that pixel scale does.
struct BenchCanvas
{
    BenchCanvas (int width, int height, int pixelsPerUnit)
        : image (juce::Image::ARGB, width * pixelsPerUnit, height * pixelsPerUnit, true), scale (pixelsPerUnit) {}

    template <typename Paint>
    void paint (Paint&& paintFunction)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));
        paintFunction (g);
    }

    juce::Image image;
    int scale;
};
