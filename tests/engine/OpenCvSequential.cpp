// Built into every engine test. Under ThreadSanitizer, OpenCV's own worker pool hands data over
// inside an uninstrumented library, which the sanitizer cannot see; its operations then run on the
// calling thread, so that only the engine's own threads are checked.
#include <opencv2/core/utility.hpp>

#if defined(__SANITIZE_THREAD__)
namespace {
const bool kOpenCvSequential = [] {
    cv::setNumThreads(0);
    return true;
}();
} // namespace
#endif
