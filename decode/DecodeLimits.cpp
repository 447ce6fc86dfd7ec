/*
 * Keeps the process-wide limits in an unlocked global that setDecodeLimits() overwrites whole.
 */
#include "DecodeLimits.h"

namespace {

DecodeLimits g_limits;

} // namespace

const DecodeLimits& decodeLimits()
{
    return g_limits;
}

void setDecodeLimits(const DecodeLimits& limits)
{
    g_limits = limits;
}
