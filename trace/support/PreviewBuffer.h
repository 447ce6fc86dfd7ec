// The engine's preview picture: white for each new image, without its memory being touched until
// the picture is first used.
//
// Filling in the white of a large picture costs about as much as the Edge preview's whole last step,
// which writes every pixel anyway. So a new image's buffer is taken without its pages and only marked
// white; the white is filled in where the picture is first read or painted over, and a stage that
// writes the whole picture writes straight into the still-white buffer (PreviewOutput).
//
// Not for two threads at once: a preview is used by the worker that may use it, or by the
// controlling thread between runs.
#pragma once

#include "TraceResult.h"

#include <cstddef>
#include <cstdint>

class PreviewBuffer {
public:
    PreviewBuffer() = default;
    ~PreviewBuffer();
    PreviewBuffer(PreviewBuffer&& other) noexcept;
    PreviewBuffer& operator=(PreviewBuffer&& other) noexcept;

    // A white width × height picture (a size traceImageSizeIsValid accepts), its white filled in on
    // first use; empty when the memory cannot be had.
    static PreviewBuffer white(int32_t width, int32_t height);

    bool empty() const { return m_image.pImage == nullptr; }

    // The picture as it stands; the bytes of a still-white one are not filled in (pixels does that).
    const TraceImage& image() const { return m_image; }

    // The picture's bytes, its white filled in first while it is still white.
    unsigned char* pixels();

    // The bytes for a stage that writes every one of them before they are read: a still-white
    // picture's white is not filled in, and the picture no longer counts as white.
    unsigned char* pixelsToOverwrite();

    // Makes the whole picture white and returns its bytes, for a stage that then paints over them.
    unsigned char* whiteFilled();

    // Makes `pixels` (width × height × 4 bytes, from blockCacheTake) the picture; the previous buffer
    // is given back.
    void replaceWith(unsigned char* pixels, int32_t width, int32_t height);

private:
    friend class PreviewOutput;

    size_t bytes() const;

    TraceImage m_image;
    bool m_bPreviewIsWhite = false; // white, its bytes not filled in yet
};

// A stage's whole new picture of a given size, which counts only once it is complete: written straight
// into the preview while that is still white and of the same size, else into a block of its own so
// that the previous picture stays whole until keep. Destroyed without keep (a stop), it leaves the
// preview as it was: white again, or its previous picture.
class PreviewOutput {
public:
    PreviewOutput(PreviewBuffer& preview, int32_t width, int32_t height);
    ~PreviewOutput();
    PreviewOutput(const PreviewOutput&) = delete;
    PreviewOutput& operator=(const PreviewOutput&) = delete;

    // Where the picture is written; null when the memory cannot be had.
    unsigned char* pixels() const { return m_pixels; }

    // Makes the written picture the preview.
    void keep();

private:
    PreviewBuffer& m_preview;
    unsigned char* m_pixels = nullptr;
    int32_t m_width;
    int32_t m_height;
    bool m_intoWhite = false;
    bool m_kept = false;
};
