#include "support/PreviewBuffer.h"

#include "support/BlockCache.h"
#include "support/TwoThreads.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

// Sets bytes bytes of pixels to 255 (opaque white), in two halves on two threads.
void fillWhite(unsigned char* pixels, size_t bytes)
{
    splitInTwoHalves(bytes, [pixels](size_t first, size_t end) {
        std::memset(pixels + first, 255, end - first);
        return true;
    });
}

} // namespace

PreviewBuffer::~PreviewBuffer()
{
    blockCacheGive(m_image.pImage);
}

PreviewBuffer::PreviewBuffer(PreviewBuffer&& other) noexcept
    : m_image(std::exchange(other.m_image, TraceImage{})),
      m_bPreviewIsWhite(std::exchange(other.m_bPreviewIsWhite, false))
{
}

PreviewBuffer& PreviewBuffer::operator=(PreviewBuffer&& other) noexcept
{
    if (this != &other) {
        blockCacheGive(m_image.pImage);
        m_image = std::exchange(other.m_image, TraceImage{});
        m_bPreviewIsWhite = std::exchange(other.m_bPreviewIsWhite, false);
    }
    return *this;
}

PreviewBuffer PreviewBuffer::white(int32_t width, int32_t height)
{
    PreviewBuffer preview;
    // From the C library, not from memory kept for the preview's temporaries: its pages are only handed
    // out where its white is filled in or painted over. Given back with blockCacheGive, as buffers that
    // take its place may come from the block cache.
    auto* pixels
        = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
    if (pixels) {
        preview.m_image = TraceImage{pixels, width, height};
        preview.m_bPreviewIsWhite = true;
    }
    return preview;
}

size_t PreviewBuffer::bytes() const
{
    return static_cast<size_t>(m_image.nWidth) * static_cast<size_t>(m_image.nHeight) * 4;
}

unsigned char* PreviewBuffer::pixels()
{
    if (m_bPreviewIsWhite && m_image.pImage) {
        fillWhite(m_image.pImage, bytes());
        m_bPreviewIsWhite = false;
    }
    return m_image.pImage;
}

unsigned char* PreviewBuffer::pixelsToOverwrite()
{
    m_bPreviewIsWhite = false;
    return m_image.pImage;
}

unsigned char* PreviewBuffer::whiteFilled()
{
    // A still-white buffer has had no pages yet: it changes places with a block from the block cache,
    // whose pages a run's temporaries may have left there.
    if (m_bPreviewIsWhite) {
        if (auto* used = static_cast<unsigned char*>(blockCacheTake(bytes()))) {
            blockCacheGive(m_image.pImage);
            m_image.pImage = used;
        }
    }
    m_bPreviewIsWhite = false;
    fillWhite(m_image.pImage, bytes());
    return m_image.pImage;
}

void PreviewBuffer::replaceWith(unsigned char* pixels, int32_t width, int32_t height)
{
    blockCacheGive(m_image.pImage);
    m_image = TraceImage{pixels, width, height};
    m_bPreviewIsWhite = false;
}

PreviewOutput::PreviewOutput(PreviewBuffer& preview, int32_t width, int32_t height)
    : m_preview(preview),
      m_width(width),
      m_height(height)
{
    const TraceImage& image = preview.image();
    m_intoWhite = preview.m_bPreviewIsWhite && image.nWidth == width && image.nHeight == height;
    if (m_intoWhite) {
        m_pixels = preview.pixelsToOverwrite();
        return;
    }
    m_pixels
        = static_cast<unsigned char*>(blockCacheTake(static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
}

PreviewOutput::~PreviewOutput()
{
    if (m_kept)
        return;
    if (m_intoWhite)
        m_preview.m_bPreviewIsWhite = true;
    else
        blockCacheGive(m_pixels);
}

void PreviewOutput::keep()
{
    if (!m_intoWhite)
        m_preview.replaceWith(m_pixels, m_width, m_height);
    m_kept = true;
}
