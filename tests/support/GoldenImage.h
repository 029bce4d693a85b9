#pragma once

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

// Pictures kept as PNG files beside the tests, so that a change in how anything is drawn fails a test
// instead of passing unnoticed. A picture is renewed only on purpose: run the tests with
// ORVANE_RENEW_GOLDEN=1, look at every PNG that changed, and commit them on their own.
namespace golden
{

// How far a rendering may stray from its picture. Anti-aliased edges may move by a rounding step
// when drawing code is reorganised; anything a person would see moves far more pixels than this.
struct Tolerance
{
    int perChannel = 2;                 // largest difference in any of A, R, G, B that counts as equal
    double fractionOver = 1.0e-4;       // share of pixels allowed beyond perChannel
};

// Where two images of the same size differ.
struct Difference
{
    int pixelsOver = 0;                 // pixels with some channel beyond the tolerance
    int worst = 0;                      // the largest channel difference seen
    juce::Point<int> worstAt;
    juce::Colour expectedAtWorst;
    juce::Colour actualAtWorst;
};

Difference compare (const juce::Image& expected, const juce::Image& actual, int perChannel);

// The actual picture dimmed, with every pixel beyond the tolerance painted red: where to look.
juce::Image diffImage (const juce::Image& expected, const juce::Image& actual, int perChannel);

// Compares `actual` with the kept picture `name`.png. On a mismatch it writes name-actual.png and
// name-diff.png to the test output folder and says where the worst pixel is.
::testing::AssertionResult matchesPicture (const juce::Image& actual, const juce::String& name, Tolerance tolerance = {});

} // namespace golden
