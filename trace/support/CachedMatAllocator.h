// The OpenCV matrices of the previews, on blocks from the block cache (BlockCache.h), so that the
// pages of one large temporary picture serve the next. Any thread.
#pragma once

// Makes the block cache the memory of every OpenCV matrix the process creates from now on; matrices
// that exist already keep their own. Safe to call more than once, from any thread.
void useBlockCacheForMatrices();
