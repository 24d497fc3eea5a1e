/*
 * Looks the host up afresh on each call, falling back to a do-nothing one.
 */
#include "engine/acquisition/CjeLoggerHost.h"

#include "engine/document/parts/CjeDoc.h"
#include "engine/document/parts/CjeDocServices.h"

CjeLoggerHost& CjeLoggerHostOf(CjeDoc* doc) {
    // Static, so the returned reference outlives the call.
    static CjeLoggerHost quiet;
    CjeLoggerHost* host = doc ? doc->Services().LoggerHost() : nullptr;
    return host ? *host : quiet;
}
