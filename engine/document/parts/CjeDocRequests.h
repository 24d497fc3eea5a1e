// The records a document's questions and dialogs run on (see CjeDocDialogs), and the
// calendar's local time.
#pragma once

#include "core/CxxTString.h"
#include "engine/records/CjdTimespan.h"

#include <cstdint>
#include <ctime>

// The calendar time (seconds since 1970) as broken-down local time.
std::tm CjeLocalTime(std::int64_t seconds);

// --- questions to the user ---
// The data-loss question: four texts in, the choice out (1 continue, 2 save, 0 none).
struct CjeDataLossQuestion {
    CxxTString statement;
    CxxTString question;
    CxxTString firstButton;
    CxxTString secondButton;
    int choice = 0;
};

// The "Re-calculation" question: whether to recalculate, and not to ask again.
struct CjeRecalcAnswers {
    bool recalculate = false;
    bool dontAskAgain = false;
};

// --- caption and constant dialogs ---
// The caption dialog edits the caption with the document's channels and the graph's two
// axis channels to choose from; it answers whether the user asked to delete this caption or
// every caption.
class CjeCaption;
class CjeChannel;
class CjeChannelList;
struct CjeCaptionEditRequest {
    CjeChannelList* channels = nullptr;
    CjeChannel* xAxis = nullptr;
    CjeChannel* yAxis = nullptr;
    CjeCaption* caption = nullptr;
    bool deleted = false;
    bool deleteAll = false;
};

class CjeConstant;
struct CjeConstantEditRequest {
    CjeConstant* constant = nullptr;
    bool deleted = false;
};

// The timespan dialog, run on a copy of the time channel's timespan and the timespans the
// document's interface offers; true on OK.
class CjeFace;
struct CjeTimespanRequest {
    CjdTimespan timespan;
    int flag = 0;
    CjeFace* face = nullptr;
};

// --- dialogs of the document's commands ---

// "Adjust time origin": shift makes a shifted copy of the time channel, otherwise the items
// before the origin are cut; the origin is given in unit with the decimals shown.
struct CjeTimeOriginRequest {
    bool shift = true;
    double origin = 0.0;
    int unit = 1;
    int decimals = 0;
};

// The Table's "Sort": the channel to sort by (offered first) and the direction.
class CjeSys;
struct CjeSortRequest {
    CjeSys* sys = nullptr;
    CjeChannel* channel = nullptr;
    bool ascending = true;
};

// "Duplicate data": one channel of the list is chosen.
struct CjeDuplicateRequest {
    CjeChannelList* channels = nullptr;
    CjeChannel* channel = nullptr;
};

// "Options...": the user's settings of the profile, edited in place on OK; save asks for
// them to be written to the profile at once.
class CjeProfileUser;
struct CjeOptionsRequest {
    CjeProfileUser* user = nullptr;
    bool save = false;
};
