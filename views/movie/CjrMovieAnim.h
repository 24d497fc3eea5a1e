// The animated object of a movie and its parts: the inputs the owner feeds (four values of
// 0 ... 100 and their difference), the events that decide when a part runs, the change
// records that say what drives it (time, an input's rate or an input's position), the path
// of stations a movement carries the object along and the frame pictures a frames part runs
// through.
#pragma once

#include "media/CaaMediaManager.h"
#include "media/CaaPicIcon.h"
#include "views/movie/CjrMovieVOB.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

class CaaPic;

// A missing input value.
constexpr double kMovieMissing = -999999.0;
// GetInterval's answer for "never".
constexpr std::uint32_t kMovieNever = 0xFFFFFFFFu;

class CjrMovieInput {
public:
    CjrMovieInput() = default;
    CjrMovieInput(const CjrMovieInput&) = delete;
    CjrMovieInput& operator=(const CjrMovieInput&) = delete;
    virtual ~CjrMovieInput() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    virtual double Value() const { return m_setValue; }
    virtual void Set(double x) { m_setValue = x; }
    virtual void Start() {
        m_previous = kMovieMissing;
        m_current = Value();
    }
    virtual void Stop() {}
    virtual void Step() {
        m_previous = m_current;
        m_current = Value();
    }

    double m_previous = kMovieMissing;
    double m_current = kMovieMissing;
    double m_setValue = kMovieMissing;
};

class CjrMovieInputDifference : public CjrMovieInput {
public:
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();
    double Value() const override;

    CjrMovieInput* m_first = nullptr;
    CjrMovieInput* m_second = nullptr;
};

class CjrMovieInputs {
public:
    CjrMovieInputs();
    CjrMovieInputs(const CjrMovieInputs&) = delete;
    CjrMovieInputs& operator=(const CjrMovieInputs&) = delete;
    virtual ~CjrMovieInputs() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    // The embedded input 0 ... 3, else null.
    virtual CjrMovieInput* GetInput(int index);
    // -1 the difference, 0 ... 3 the inputs, anything above 3 the spare.
    CjrMovieInput& Select(int index);
    const CjrMovieInput& Select(int index) const { return const_cast<CjrMovieInputs*>(this)->Select(index); }
    // The first `count` inputs, then the difference.
    void Start(int count);
    void Stop(int count);
    void Step(int count);
    // Whether the last step left the first `count` inputs and the difference where the step
    // before had them: a movie fed the same values again moves only by its clock.
    bool IsSteady(int count) const;

    CjrMovieInput* m_slots[4];
    CjrMovieInput m_inputs[4];
    CjrMovieInputDifference m_difference;
    CjrMovieInput m_spare;
};

class CjrMovieState {
public:
    CjrMovieState() = default;
    CjrMovieState(const CjrMovieState&) = delete;
    CjrMovieState& operator=(const CjrMovieState&) = delete;
    virtual ~CjrMovieState() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    bool Test(const CjrMovieInputs& inputs) const;

    std::int32_t m_inputIndex = 0;
    std::int32_t m_test = 1;
    double m_value = 0.0;
};

class CjrMovieRange {
public:
    CjrMovieRange() = default;
    CjrMovieRange(const CjrMovieRange&) = delete;
    CjrMovieRange& operator=(const CjrMovieRange&) = delete;
    virtual ~CjrMovieRange() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    // -2 missing, -1 below, 1 above, 0 inside.
    int Compare(double x) const;
    bool Test(const CjrMovieInputs& inputs, bool active) const;

    std::int32_t m_inputIndex = 0;
    std::uint8_t m_enterFromBelow = 1;
    std::uint8_t m_enterFromAbove = 1;
    std::uint8_t m_lowerInclusive = 1;
    std::uint8_t m_upperInclusive = 1;
    double m_lower = 0.0;
    double m_upper = 100.0;
};

class CjrMovieEvent {
public:
    CjrMovieEvent();
    CjrMovieEvent(const CjrMovieEvent&) = delete;
    CjrMovieEvent& operator=(const CjrMovieEvent&) = delete;
    virtual ~CjrMovieEvent() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    // The new activity; answers whether it changed.
    bool Update(const CjrMovieInputs& inputs);
    int GetHighestInput() const;
    void Reset() {
        m_active = m_initiallyActive;
        m_changed = 1;
    }
    // The mode and range of events stored before they were (schemas 1 and 2).
    void DeriveFromStates();

    CjrMovieState m_start;
    CjrMovieState m_stop;
    std::int32_t m_mode = 1;
    CjrMovieRange m_range;
    std::uint8_t m_initiallyActive = 1;
    std::uint8_t m_active = 0;
    std::uint8_t m_changed = 0;
};

class CjrMovieChange {
public:
    CjrMovieChange() = default;
    CjrMovieChange(const CjrMovieChange&) = delete;
    CjrMovieChange& operator=(const CjrMovieChange&) = delete;
    virtual ~CjrMovieChange() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    // Milliseconds between steps at the input's value in the input-rate mode.
    std::uint32_t GetInterval(const CjrMovieInputs& inputs) const;
    // The target counter of the position mode, or `counter` when it cannot be had.
    std::int32_t PositionTarget(double input, std::int32_t counter) const;

    std::int32_t m_mode = 1;
    std::int32_t m_endBehaviour = 0;
    std::int32_t m_stepToTarget = 1;
    std::int32_t m_inactiveBehaviour = 2;
    std::int32_t m_inputIndex = 0;
    std::int32_t m_periodMs = 100;
    std::int32_t m_periodAtLowerMs = 100;
    std::int32_t m_periodAtUpperMs = 100;
    double m_scale = 1.0;
    double m_lower = 0.0;
    double m_upper = 100.0;
};

class CjrMoviePath {
public:
    CjrMoviePath() = default;
    CjrMoviePath(const CjrMoviePath&) = delete;
    CjrMoviePath& operator=(const CjrMoviePath&) = delete;
    virtual ~CjrMoviePath() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    virtual void CopyFrom(const CjrMoviePath& other);
    int GetStationCount() const { return static_cast<int>(m_stations.size()) + 1; }
    // Station i of the sequence: pathRect at homeIndex, the stored rectangles around it.
    RECT Station(int index) const;
    void ScaleToRect(const RECT& target);

    std::vector<RECT> m_stations;
    RECT m_pathRect{0, 0, 96, 96};
    std::int32_t m_homeIndex = 0;
};

// The movie's clock and running flag as the animation parts read them.
struct CjrMovieTime {
    std::uint32_t now = 0;
    bool running = false;
};

class CjrMovieMovement {
public:
    CjrMovieMovement() = default;
    CjrMovieMovement(const CjrMovieMovement&) = delete;
    CjrMovieMovement& operator=(const CjrMovieMovement&) = delete;
    virtual ~CjrMovieMovement() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();

    void Start(const CjrMovieTime& time);
    bool Stop();
    void Refresh() { SetPosition(m_counter); }
    // True when the station changed.
    bool Step(const CjrMovieTime& time, const CjrMovieInputs& inputs);

    std::int32_t AdvanceCounter(std::int32_t c, int d) const;
    int IndexForCounter(std::int32_t c) const;
    bool SetPosition(std::int32_t c);

    CjrMovieEvent m_event;
    CjrMovieChange m_change;
    CjrMoviePath m_path;
    std::uint32_t m_lastStepMs = 0;
    std::int32_t m_counter = 0;
    std::int32_t m_index = 0;
    std::uint8_t m_forward = 1;
    std::uint8_t m_spareByte = 0;
    RECT m_currentRect{0, 0, 96, 96};
};

class CjrMovieMedia {
public:
    CjrMovieMedia() = default;
    CjrMovieMedia(const CjrMovieMedia&) = delete;
    CjrMovieMedia& operator=(const CjrMovieMedia&) = delete;
    virtual ~CjrMovieMedia();
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    virtual void CopyFrom(const CjrMovieMedia& other);

    CaaPic* SlotPicture(int slot) const;
    int GetRestFrame() const;
    int GetPauseFrame() const;
    // Computed in 64 bits and kept in the 32-bit range, whatever `repeats` a file holds.
    std::int32_t GetPositionCount() const;
    int GetStopFrame() const;
    // The slot a frame number draws.
    int SlotForFrame(int frame) const;
    void SetSlot(int index, CaaMedia* media);
    void ClearAll();
    void BuildIcon(int slot);
    // Hands the pictures this media read first to the manager.
    void SetContext(CaaMediaManager* manager);
    void Remove(CaaMedia* media);

    CaaMediaArray m_media;
    std::int32_t m_repeats = 1;
    std::uint8_t m_bounce = 0;
    std::int32_t m_restFrame = 2;
    std::int32_t m_pauseFrame = 2;
    std::int32_t m_stopChoice = 0;
    std::uint8_t m_cacheFrames = 1;
    CaaPicIconArray m_icons;
    std::uint8_t m_iconsStale = 1;
    CaaMediaManager* m_mediaManager = nullptr;
    std::uint8_t m_playing = 0;
    // Pictures that were read first here and that no manager has taken yet.
    std::vector<CaaMedia*> m_owned;
};

class CjrMovieFrames {
public:
    CjrMovieFrames();
    CjrMovieFrames(const CjrMovieFrames&) = delete;
    CjrMovieFrames& operator=(const CjrMovieFrames&) = delete;
    virtual ~CjrMovieFrames() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
    virtual void CollectColours(CaaLogicalPalette& palette);

    void Start(const CjrMovieTime& time);
    void Stop();
    void Refresh(const CjrMovieTime& time);
    bool Step(const CjrMovieTime& time, const CjrMovieInputs& inputs);

    // The rest frame less 2, kept in the 32-bit range whatever frame the media is given.
    std::int32_t StartCounter() const {
        return static_cast<std::int32_t>(std::max<std::int64_t>(std::int64_t(m_media.m_restFrame) - 2,
                                                                std::numeric_limits<std::int32_t>::min()));
    }
    std::int32_t AdvanceCounter(std::int32_t c, int d) const;
    int FrameForCounter(std::int32_t c) const;
    bool SetFrame(std::int32_t c, int f);

    CjrMovieEvent m_event;
    CjrMovieChange m_change;
    CjrMovieMedia m_media;
    std::uint32_t m_lastStepMs = 0;
    std::int32_t m_counter = 0;
    std::int32_t m_frame = 0;
    std::uint8_t m_forward = 1;
    std::uint8_t m_spareByte = 1;
};

class CjrMovieAnim : public CjrMovieVOB {
public:
    // Shown as it starts, before the movie first plays.
    CjrMovieAnim() { m_visibility.m_active = m_visibility.m_initiallyActive; }
    void Serialize(CxxArchive& ar) override;
    static CxxDynamic& Creator();

    void Draw(CDC* dc) override;
    bool IsVisible() const override { return m_visibility.m_active != 0; }
    int GetInputsNeeded() const override;
    void SetMediaContext(CaaMediaManager* manager) override;
    void CollectColours(CaaLogicalPalette& palette) override;
    void ResetCache() override;
    bool UsesMedia(const CaaMedia* media) const override;
    void RemoveMedia(CaaMedia* media) override;
    SIZE GetNaturalSize(int dpi) const override;
    SIZE GetFirstSize(int dpi) const override;
    void SetPictureOption(int value) override;
    void Refresh(CjrMovie* movie) override;
    void Start(CjrMovie* movie) override;
    void Stop(CjrMovie* movie) override;
    void Tick(CjrMovie* movie) override;

    CjrMovieMovement m_movement;
    CjrMovieFrames m_frames;
    CjrMovieEvent m_visibility;

private:
    void TakeStation();
};
