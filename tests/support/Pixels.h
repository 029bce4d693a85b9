#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstring>

// Images in tests: exact comparison, and PNG files written beside the build for a person to look at.
namespace testsupport
{

// True when both images have the same size and every byte of every pixel is the same.
inline bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
        return false;

    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < a.getHeight(); ++y)
        if (std::memcmp (da.getLinePointer (y), db.getLinePointer (y), (size_t) (a.getWidth() * da.pixelStride)) != 0)
            return false;

    return true;
}

// A file of that name in the build's test output folder, which is made if it is missing.
inline juce::File outputFile (const juce::String& name)
{
    const juce::File dir (ORVANE_TEST_OUTPUT_DIR);
    dir.createDirectory();
    return dir.getChildFile (name);
}

// Writes the image as a PNG file; says whether it could.
inline bool writePngFile (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

// Writes the image as a PNG file of that name in the test output folder.
inline bool writePng (const juce::Image& image, const juce::String& name)
{
    return writePngFile (image, outputFile (name));
}

} // namespace testsupport
