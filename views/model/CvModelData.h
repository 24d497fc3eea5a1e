// The Model window's layout inside the engine document: every box in drawing order, the
// selection, the zoom, the zoom-to-fit flag, the area last seen and the flag that lets
// channel boxes show monitor readings. The engine calls it when model objects are made,
// filed and unfiled; the view and its tools read and change the layout through it. The
// part as the document embeds it (CvModelDataSymbol) adds the refresh of channel boxes
// during a run, throttled by the document's redraw throttle.
#pragma once

#include "engine/document/objects/CjeSOBKind.h"
#include "engine/document/parts/CjeDocParts.h"
#include "engine/document/parts/CjeUpdate.h"
#include "platform/base/WinDef.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class CjeSOB;
class CvModelVOB;
class CxxArchive;
class CxxDynamic;

// The boxes in drawing order (first drawn first); the storage only, the boxes belong to
// their objects.
class CvModelVOBArray : public std::vector<CvModelVOB*> {
public:
    virtual ~CvModelVOBArray() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

// The selected boxes in the order they were selected; never stored with the part.
class CvModelVOBList : public std::list<CvModelVOB*> {
public:
    virtual ~CvModelVOBList() = default;
    virtual void Serialize(CxxArchive& ar);
    static CxxDynamic& Creator();
};

class CvModelData : public CjeModelDataPart {
public:
    static constexpr double kMinZoom = 0.125;
    static constexpr double kMaxZoom = 4.0;

    CvModelData();
    ~CvModelData() override;

    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    // A recorded item changes nothing OnUpdate acts on.
    bool HearsItemHints() const override { return false; }
    static CxxDynamic& Creator();

    // --- what the engine calls ---
    void CreateVOB(CjeSOB* object) override;
    void ShowVOB(CjeSOB* object, bool refile) override;
    void HideVOB(CjeSOB* object, bool refile) override;
    bool GetDataFlag() const override { return m_monitorFlag; }
    void SetDataFlag(bool flag) override { m_monitorFlag = flag; }
    RECT GetExtent() override;
    std::vector<CjeVisualObject*> GetDrawing() override;
    void SetDrawing(const std::vector<CjeVisualObject*>& order) override;

    // --- the layout ---
    CvModelVOB* GetVOB(int index) const;
    int IndexOfVOB(const CvModelVOB* vob) const;
    CvModelVOB* CheckVOB(CvModelVOB* vob);
    virtual CvModelVOB* VOBOf(CjeSOB* object);
    bool IsVOBShown(CvModelVOB* vob);
    bool IsVOBShown2(CvModelVOB* vob);
    void PlaceNew(CvModelVOB* vob, int column);
    virtual void AddObject(CjeSOB* object, int column);
    void PlaceBeside(CjeSOB* anchor, CjeSOB* object);
    void ResetFonts();
    void Append(CjeSOB* object);
    void Remove(CjeSOB* object);
    void Deselect(CjeSOB* object);
    void MoveBefore(CjeSOB* object, CjeSOB* before);

    void Select(CvModelVOB* vob);
    void DeselectVOB(CvModelVOB* vob);
    void DeselectAll();
    bool IsSelectionEmpty() const { return m_selection.empty(); }
    bool IsIdle() const;
    RECT GetSelectionExtent(RECT rect) const;
    bool CanDeleteSelection();
    void DeleteSelection();
    CvModelVOB* FindOverlap(const RECT& rect, const CvModelVOB* exclude) const;
    bool MoveDownUntilFree(RECT& rect, const CvModelVOB* exclude) const;
    void RefitVOB(CjeSOB* object);
    void ToggleZoomToFit() override;
    void SetZoom(double zoom, bool fit);
    double GetZoom() const { return m_zoom; }
    bool GetZoomToFit() const override { return m_zoomToFit; }
    std::vector<CjeSOB*> GetSelectedObjects() override;
    const RECT& GetLastArea() const { return m_lastArea; }
    void SetLastArea(const RECT& area) { m_lastArea = area; }

    const CvModelVOBArray& GetVOBs() const { return m_vobs; }
    const CvModelVOBList& GetSelection() const { return m_selection; }
    // A box going away takes itself out of the array and the selection.
    void Forget(CvModelVOB* vob);

protected:
    // Binds every object of the model to its box once a document is in, gives a box to
    // objects read without one, and drops from the drawing what belongs to no object.
    void BindAfterLoad();

    CvModelVOBArray m_vobs;
    CvModelVOBList m_selection;
    bool m_monitorFlag = true;
    bool m_zoomToFit = false;
    double m_zoom = 1.0;
    RECT m_lastArea{};
    // Boxes a stored drawing held of its own (no object read them); kept until the load
    // binds the boxes to their objects.
    std::vector<std::unique_ptr<CvModelVOB>> m_ownBoxes;
};

class CvModelDataSymbol : public CvModelData {
public:
    CvModelDataSymbol();
    ~CvModelDataSymbol() override;

    void SetDoc(CjeDoc* doc) override;
    void Serialize(CxxArchive& ar) override;
    void OnUpdate(const CjeHintNote& note) override;
    static CxxDynamic& Creator();

    CvModelVOB* VOBOf(CjeSOB* object) override;
    void AddObject(CjeSOB* object, int column) override;

    // The run's refresh of channel boxes.
    void RunReset();
    void RunBegin();
    void RunRefresh();

    CjeUpdate m_throttle;

private:
    const CjeHintNote* m_lastNote = nullptr;
    CjeHint m_lastHint = CjeHint::None;
    bool m_pendingRepeat = false;
};

// The box factory's answer for a kind code: a new box of the right class, or null for the
// kinds that get theirs only from a file.
CvModelVOB* CvMakeModelVOB(CjeSOBKind kind);
// Registers the part's and the boxes' classes with the archive.
void CvRegisterModelClasses();
