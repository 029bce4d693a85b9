/*
 * Adapts libFLAC to the framework's reader and writer interfaces, which the two factory functions
 * at the end hand out. FlacReader takes the format from the STREAMINFO callback. It then decodes
 * one frame at a time into a per-channel buffer that readSamples copies from, decoding onward or
 * seeking as the requested position demands. FlacWriter interleaves each block for a libFLAC
 * stream encoder whose write, seek and tell callbacks go to the output stream it owns. Both report
 * setup failure through isOpen, which the factories check before returning anything.
 */
#include "FlacFile.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
    // Decodes on demand, one FLAC frame at a time, and seeks only when asked for samples that are not
    // the next ones: the renderer reads straight through, so a long file never sits in memory whole.
    class FlacReader final : public juce::AudioFormatReader
    {
    public:
        // Only the metadata is decoded here, so the metadata callback has filled in the format
        // fields before opened is decided. A STREAMINFO total of 0 means an unknown length in
        // FLAC, and such a stream is refused by the lengthInSamples test.
        explicit FlacReader (const juce::File& file)
            : AudioFormatReader (nullptr, "FLAC file"), decoder (FLAC__stream_decoder_new())
        {
            if (decoder == nullptr)
                return;
            FLAC__stream_decoder_set_md5_checking (decoder, false);
            if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(),
                                                &FlacReader::written, &FlacReader::metadata, &FlacReader::failed, this)
                != FLAC__STREAM_DECODER_INIT_STATUS_OK)
                return;
            opened = FLAC__stream_decoder_process_until_end_of_metadata (decoder) && ! broken
                     && sampleRate > 0.0 && numChannels > 0 && lengthInSamples > 0;
        }

        // finish comes before delete so the decoder lets go of the file it opened.
        ~FlacReader() override
        {
            if (decoder != nullptr)
            {
                FLAC__stream_decoder_finish (decoder);
                FLAC__stream_decoder_delete (decoder);
            }
        }

        bool isOpen() const { return opened; }

        // Loops frame by frame: each pass either copies from the held frame or decodes a new one
        // and retries. It returns false once decoding fails or the new frame does not cover start.
        // Positions past the end are zeroed and count as success.
        bool readSamples (int* const* dest, int numDest, int destOffset, juce::int64 start, int count) override
        {
            while (count > 0)
            {
                if (start >= lengthInSamples)
                {
                    clear (dest, numDest, destOffset, count);
                    return true;
                }
                const auto available = blockStart + (juce::int64) blockLength;
                if (start < blockStart || start >= available)
                {
                    // Reading straight on decodes the next frame, and anything else seeks. Holding
                    // frame 4096..8191, a request for 8192 decodes onward, while 100 or 20000
                    // seeks. On the first read blockLength is 0, so even start 0 goes through
                    // seekTo.
                    const bool ok = start == available && blockLength > 0
                                        ? FLAC__stream_decoder_process_single (decoder)
                                        : seekTo (start);
                    // If the held frame still does not contain start, the loop would make no
                    // progress, so the read fails instead.
                    if (! ok || broken || start < blockStart || start >= blockStart + (juce::int64) blockLength)
                        return false;
                    continue;
                }

                // With blockStart 4096, blockLength 4096, start 5000 and count 10000, from is 904
                // and n is 3192; the rest comes from later frames.
                const auto from = (int) (start - blockStart);
                const auto n = std::min (count, blockLength - from);
                for (int ch = 0; ch < numDest; ++ch)
                    if (dest[ch] != nullptr)
                        std::memcpy (dest[ch] + destOffset, block[(size_t) ch].data() + from, sizeof (int) * (size_t) n);
                start += n;
                destOffset += n;
                count -= n;
            }
            return true;
        }

    private:
        bool seekTo (juce::int64 sample)
        {
            // A seek that fails leaves the decoder needing a flush before it decodes again.
            if (FLAC__stream_decoder_seek_absolute (decoder, (FLAC__uint64) sample))
                return true;
            if (FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_SEEK_ERROR)
                FLAC__stream_decoder_flush (decoder);
            return false;
        }

        static void clear (int* const* dest, int numDest, int offset, int count)
        {
            for (int ch = 0; ch < numDest; ++ch)
                if (dest[ch] != nullptr)
                    std::fill (dest[ch] + offset, dest[ch] + offset + count, 0);
        }

        // Only STREAMINFO matters: it sets the base class's format fields, which the constructor
        // then checks, and gives block one vector per channel.
        static void metadata (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* m, void* self)
        {
            if (m->type != FLAC__METADATA_TYPE_STREAMINFO)
                return;
            auto& r = *static_cast<FlacReader*> (self);
            const auto& info = m->data.stream_info;
            r.sampleRate = (double) info.sample_rate;
            r.numChannels = info.channels;
            r.bitsPerSample = info.bits_per_sample;
            r.lengthInSamples = (juce::int64) info.total_samples;
            r.usesFloatingPointData = false;
            r.block.assign (info.channels, {});
        }

        // The framework's readers of whole numbers hand out 32-bit samples with the sign at the top.
        static FLAC__StreamDecoderWriteStatus written (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                       const FLAC__int32* const* channels, void* self)
        {
            auto& r = *static_cast<FlacReader*> (self);
            const auto n = (int) frame->header.blocksize;
            // Moves each sample up so its sign lands at bit 31: a 24-bit frame gives shift 8,
            // turning 1 into 256 and -1 into -256. Shifting as unsigned keeps the bit pattern of
            // negative samples.
            const int shift = 32 - (int) frame->header.bits_per_sample;
            // A frame whose channel count differs from STREAMINFO, or that is deeper than 32 bits,
            // would not fit block, so decoding is aborted.
            if (frame->header.channels != r.numChannels || shift < 0)
            {
                r.broken = true;
                return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
            }
            for (unsigned ch = 0; ch < r.numChannels; ++ch)
            {
                auto& out = r.block[ch];
                out.resize ((size_t) n);
                for (int i = 0; i < n; ++i)
                    out[(size_t) i] = (int) ((FLAC__uint32) channels[ch][i] << shift);
            }
            r.blockStart = (juce::int64) frame->header.number.sample_number;
            r.blockLength = n;
            return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
        }

        // Nothing clears the flag, so after any decoder error every later read that needs a new
        // frame returns false.
        static void failed (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
        {
            static_cast<FlacReader*> (self)->broken = true;
        }

        FLAC__StreamDecoder* decoder;
        bool opened = false, broken = false;
        // The held frame, one vector per channel, covering blockLength samples from blockStart.
        std::vector<std::vector<int>> block;
        juce::int64 blockStart = 0;
        int blockLength = 0;
    };

    class FlacWriter final : public juce::AudioFormatWriter
    {
    public:
        // Settings go in before init, since libFLAC accepts them only then. The writer is passed
        // as client data so the static callbacks can reach output.
        FlacWriter (juce::OutputStream* stream, double rate, int channels, int bits)
            : AudioFormatWriter (stream, "FLAC file", rate, (unsigned int) channels, (unsigned int) bits),
              encoder (FLAC__stream_encoder_new())
        {
            usesFloatingPointData = false;
            if (encoder == nullptr)
                return;
            FLAC__stream_encoder_set_channels (encoder, (unsigned) channels);
            FLAC__stream_encoder_set_bits_per_sample (encoder, (unsigned) bits);
            FLAC__stream_encoder_set_sample_rate (encoder, (unsigned) rate);
            FLAC__stream_encoder_set_compression_level (encoder, 5);
            // The seek and tell callbacks let libFLAC go back and complete the stream information
            // at finish.
            opened = FLAC__stream_encoder_init_stream (encoder, &FlacWriter::emit, &FlacWriter::seek,
                                                       &FlacWriter::tell, nullptr, this)
                     == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
        }

        // Runs before the base class destructor deletes output, so finish can still flush the last
        // frames and seek back.
        ~FlacWriter() override
        {
            if (encoder != nullptr)
            {
                if (opened)
                    FLAC__stream_encoder_finish (encoder);
                FLAC__stream_encoder_delete (encoder);
            }
        }

        bool isOpen() const { return opened; }

        bool write (const int** samples, int count) override
        {
            // For 24-bit output shift is 8, so 0x7FFFFF00 becomes 0x7FFFFF. A null channel pointer
            // becomes silence.
            const int shift = 32 - (int) bitsPerSample;
            std::vector<FLAC__int32> interleaved ((size_t) count * numChannels);
            for (unsigned ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < count; ++i)
                    interleaved[(size_t) i * numChannels + ch] = samples[ch] != nullptr ? samples[ch][i] >> shift : 0;
            return FLAC__stream_encoder_process_interleaved (encoder, interleaved.data(), (unsigned) count);
        }

    private:
        static FLAC__StreamEncoderWriteStatus emit (const FLAC__StreamEncoder*, const FLAC__byte bytes[], size_t n,
                                                    unsigned, unsigned, void* self)
        {
            return static_cast<FlacWriter*> (self)->output->write (bytes, n) ? FLAC__STREAM_ENCODER_WRITE_STATUS_OK
                                                                             : FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        }

        static FLAC__StreamEncoderSeekStatus seek (const FLAC__StreamEncoder*, FLAC__uint64 to, void* self)
        {
            return static_cast<FlacWriter*> (self)->output->setPosition ((juce::int64) to) ? FLAC__STREAM_ENCODER_SEEK_STATUS_OK
                                                                                          : FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        }

        static FLAC__StreamEncoderTellStatus tell (const FLAC__StreamEncoder*, FLAC__uint64* at, void* self)
        {
            *at = (FLAC__uint64) static_cast<FlacWriter*> (self)->output->getPosition();
            return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
        }

        FLAC__StreamEncoder* encoder;
        bool opened = false;
    };
}

// The fLaC marker is checked through a separate stream first, so a file of another kind is
// rejected without starting libFLAC.
std::unique_ptr<juce::AudioFormatReader> openFlacReader (const juce::File& file)
{
    char magic[4] {};
    const auto in = file.createInputStream();
    if (in == nullptr || in->read (magic, 4) != 4 || std::memcmp (magic, "fLaC", 4) != 0)
        return {};
    auto reader = std::make_unique<FlacReader> (file);
    if (! reader->isOpen())
        return {};
    return reader;
}

std::unique_ptr<juce::AudioFormatWriter> createFlacWriter (std::unique_ptr<juce::OutputStream> stream,
                                                           double sampleRate, int channels, int bitsPerSample)
{
    if (stream == nullptr || (bitsPerSample != 16 && bitsPerSample != 24) || channels < 1 || channels > 8)
        return {};
    // From here the writer's base class owns the stream, so a writer that fails to open deletes it
    // on return.
    auto writer = std::make_unique<FlacWriter> (stream.release(), sampleRate, channels, bitsPerSample);
    if (! writer->isOpen())
        return {};
    return writer;
}
