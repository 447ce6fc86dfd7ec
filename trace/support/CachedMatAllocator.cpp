/*
 * Puts OpenCV's matrix memory on the block cache: each matrix gets a reference-counted record
 * whose pixels come from blockCacheTake and return through blockCacheGive, unless the caller
 * supplied them. One allocator, installed once, serves the process.
 */
#include "support/CachedMatAllocator.h"

#include "support/BlockCache.h"

#include <opencv2/core.hpp>

#include <mutex>

namespace {

// OpenCV's own allocator for matrices in main memory, with the block cache in place of its malloc.
class CachedMatAllocator final : public cv::MatAllocator {
public:
    cv::UMatData* allocate(int dims, const int* sizes, int type, void* data0, size_t* step, cv::AccessFlag,
                           cv::UMatUsageFlags) const override
    {
        size_t total = CV_ELEM_SIZE(type);
        // Works from the innermost dimension out: 3 rows of 5 three-byte pixels give steps 3 and
        // 15 and a total of 45; a caller's row step of 16 makes it 48.
        for (int i = dims - 1; i >= 0; --i) {
            if (step) {
                if (data0 && step[i] != cv::Mat::AUTO_STEP) {
                    CV_Assert(total <= step[i]);
                    total = step[i];
                } else {
                    step[i] = total;
                }
            }
            total *= static_cast<size_t>(sizes[i]);
        }
        // An empty matrix asks for one byte, since blockCacheTake(0) returns null, which would
        // pass for running out of memory.
        auto* data = static_cast<uchar*>(data0 ? data0 : blockCacheTake(total == 0 ? 1 : total));
        if (!data)
            CV_Error(cv::Error::StsNoMem, "out of memory for a matrix");
        auto* u = new cv::UMatData(this);
        u->data = u->origdata = data;
        u->size = total;
        if (data0)
            u->flags |= cv::UMatData::USER_ALLOCATED;
        return u;
    }

    bool allocate(cv::UMatData* u, cv::AccessFlag, cv::UMatUsageFlags) const override { return u != nullptr; }

    void deallocate(cv::UMatData* u) const override
    {
        if (!u)
            return;
        CV_Assert(u->urefcount == 0);
        CV_Assert(u->refcount == 0);
        // Pixels the caller supplied stay the caller's; only the record is deleted.
        if (!(u->flags & cv::UMatData::USER_ALLOCATED)) {
            blockCacheGive(u->origdata);
            u->origdata = nullptr;
        }
        delete u;
    }
};

} // namespace

void useBlockCacheForMatrices()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static CachedMatAllocator* const allocator = new CachedMatAllocator; // lives as long as any matrix
        cv::Mat::setDefaultAllocator(allocator);
    });
}
