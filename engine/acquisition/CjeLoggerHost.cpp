#include "engine/acquisition/CjeLoggerHost.h"

namespace {
CjeLoggerHost g_quiet;
CjeLoggerHost* g_host = nullptr;
std::int32_t g_replayDuration = 5000;
} // namespace

CjeLoggerHost* CjeSetLoggerHost(CjeLoggerHost* host) {
    CjeLoggerHost* previous = g_host;
    g_host = host;
    return previous;
}

CjeLoggerHost& CjeGetLoggerHost() {
    return g_host ? *g_host : g_quiet;
}

std::int32_t CjeGetReplayDuration() {
    return g_replayDuration;
}

void CjeSetReplayDuration(std::int32_t durationMs) {
    g_replayDuration = durationMs;
}
