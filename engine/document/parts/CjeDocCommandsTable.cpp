// The engine document's command table: which menu, tool-bar and key command runs which
// handler, and when the framework shows it enabled and ticked. The framework document
// passes on every command it does not handle itself.
#include "framework/graph/CaaToolMode.h"
#include "engine/document/parts/CjeDialog.h"
#include "engine/document/parts/CjeDoc.h"
#include "engine/document/settings/CjeGlobal.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

using Run = void (*)(CjeDoc& doc, int command);
using Test = bool (*)(CjeDoc& doc);

// One row of the table. Both ends of the range are inclusive, so a command with a single id
// repeats it in first and last. The run handler has no default and is called without a null test,
// so each row must supply one.
struct Command {
    int first;
    int last;
    Run run;
    // Null: always enabled, never ticked.
    Test enabled = nullptr;
    // Asked separately from enabled, so a command can show as ticked while it is disabled.
    Test checked = nullptr;
};

// Gives null when the document's dialog part is not a CjeDialog, which is why each row that uses
// it tests the result first.
CjeDialog* Dialog(CjeDoc& doc) {
    return dynamic_cast<CjeDialog*>(&doc.GetDialog());
}

// Indexed by the command's offset from 33534: 33534 passes -1000000, 33536 passes 1 and 33539
// passes 86400. The index is not range-checked, so the row 33534 to 33539 and this array must keep
// the same six entries in the same order.
constexpr std::array<int, 6> kTimeUnits = {-1000000, -1000, 1, 60, 3600, 86400};

// The ranges do not overlap, so the order of rows does not matter; if two ever did, the earlier
// row would win. Several ids may share a handler, as 32771 and 32824 both start. A row that spans
// several ids either ignores which one came, as 32807 and 32808 both pause, or works from the id:
// 33569 to 33571 become row visibility 0 to 2. The lambdas capture nothing, which lets them
// convert to plain function pointers.
const Command kCommands[] = {
    {32771, 32771, [](CjeDoc& d, int) { d.Start(); }},
    {32824, 32824, [](CjeDoc& d, int) { d.Start(); }},
    {32772, 32772, [](CjeDoc& d, int) { d.Stop(); }},
    {32825, 32825, [](CjeDoc& d, int) { d.Stop(); }},
    {32807, 32808, [](CjeDoc& d, int) { d.Pause(); }},
    {32818, 32818, [](CjeDoc& d, int) { d.Test(); }},
    {32826, 32826, [](CjeDoc& d, int) { d.Test(); }},
    {32805, 32806, [](CjeDoc& d, int) { d.Step(); }},
    {32832, 32832, [](CjeDoc& d, int) { d.Step(); }},
    {32828, 32828, [](CjeDoc& d, int) { d.SetLoggerMode(CjeDocMode::Sensing); }},
    {32829, 32829, [](CjeDoc& d, int) { d.SetLoggerMode(CjeDocMode::Timing); }},
    {32830, 32831, [](CjeDoc& d, int) { d.SetLoggerMode(CjeDocMode::Modelling); }},
    {32834, 32834, [](CjeDoc& d, int) { d.TogglePauseLogging(); },
     [](CjeDoc& d) { return d.CanToggleLoggingFlags(); }, [](CjeDoc& d) { return d.m_pauseLogging; }},
    {32835, 32835, [](CjeDoc& d, int) { d.ToggleHideLogging(); },
     [](CjeDoc& d) { return d.CanToggleLoggingFlags(); }, [](CjeDoc& d) { return d.m_hideLogging; }},
    {33600, 33600, [](CjeDoc& d, int) { d.ToggleOverlay(); }, [](CjeDoc& d) { return d.CanToggleOverlay(); },
     [](CjeDoc& d) { return d.m_overlay; }},
    {32823, 32823, [](CjeDoc& d, int) { d.EditTimespan(0); }},
    {35311, 35311, [](CjeDoc& d, int) { d.AdjustTimeOrigin(); }},
    {33534, 33539, [](CjeDoc& d, int c) { d.SetTimeUnit(kTimeUnits[static_cast<std::size_t>(c - 33534)]); }},
    {32841, 32841, [](CjeDoc& d, int) { d.DeleteAllData(); }},
    {33624, 33624, [](CjeDoc& d, int) { d.DeleteCalculatedData(); }},
    {33568, 33568, [](CjeDoc& d, int) { d.DeleteLastItemAny(); }},
    {35309, 35309, [](CjeDoc& d, int) { d.DeleteLastItemAny(); }},
    {33575, 33575, [](CjeDoc& d, int) { d.DeleteSelection(); }},
    {33517, 33517, [](CjeDoc& d, int) { d.AddRow(); }},
    {33516, 33516, [](CjeDoc& d, int) { d.ToggleCompactTable(); }},
    {33522, 33522, [](CjeDoc& d, int) { d.SearchTable(); }},
    {33521, 33521, [](CjeDoc& d, int) { d.SortTable(); }},
    {33569, 33571, [](CjeDoc& d, int c) { d.SetRowVisibility(c - 33569); }},
    {33572, 33572, [](CjeDoc& d, int) { d.ClearRowSelection(); }},
    {33518, 33518,
     [](CjeDoc& d, int) {
         // Without a CjeDialog nothing opens, yet OnCommand still reports the command as handled.
         if (CjeDialog* dialog = Dialog(d))
             dialog->NewDataColumn();
     }},
    {33543, 33543,
     [](CjeDoc& d, int) {
         if (CjeDialog* dialog = Dialog(d))
             dialog->EditFormula();
     }},
    {33612, 33612,
     [](CjeDoc& d, int) {
         // Goes to the dialog part, unlike 33563, which calls the document's own NewFormula.
         if (CjeDialog* dialog = Dialog(d))
             dialog->NewFormula();
     }},
    {33581, 33581,
     [](CjeDoc& d, int) {
         if (CjeDialog* dialog = Dialog(d))
             dialog->OpenTrial();
     },
     [](CjeDoc& d) {
         // The row's enabled test looks the dialog part up again, because the table keeps no state
         // between calls.
         CjeDialog* dialog = Dialog(d);
         // The null test must come first; without a CjeDialog the command shows as disabled.
         return dialog && dialog->CanTrial();
     }},
    {33599, 33599,
     [](CjeDoc& d, int) {
         if (CjeDialog* dialog = Dialog(d))
             dialog->OpenSmooth();
     },
     [](CjeDoc& d) {
         CjeDialog* dialog = Dialog(d);
         // Same rule as for the trial command: no dialog part means disabled, otherwise the part
         // decides.
         return dialog && dialog->CanSmooth();
     }},
    {35229, 35229, [](CjeDoc& d, int) { d.AddColumn(CjeSOBKind::TextChannel); }},
    {35230, 35230, [](CjeDoc& d, int) { d.AddColumn(CjeSOBKind::Variable); }},
    {33562, 33562, [](CjeDoc& d, int) { d.NewVariable(); }},
    {33563, 33563, [](CjeDoc& d, int) { d.NewFormula(); }},
    {33564, 33564, [](CjeDoc& d, int) { d.NewConstant(); }},
    {35003, 35003, [](CjeDoc& d, int) { d.NewGroup(); }},
    {35004, 35004, [](CjeDoc& d, int) { d.NewRule(); }},
    {33607, 33607, [](CjeDoc& d, int) { d.ShowTimeChannel(); }},
    {33632, 33632, [](CjeDoc& d, int) { d.DrawNewVariable(); }},
    {33634, 33634, [](CjeDoc& d, int) { d.DrawNewVariable(); }},
    {35259, 35259, [](CjeDoc& d, int) { d.DuplicateData(); }, [](CjeDoc& d) { return d.CanDuplicateData(); }},
    {33505, 33505, [](CjeDoc& d, int) { d.JoinPoints(); }},
    {33506, 33506, [](CjeDoc& d, int) { d.BestLine(); }},
    {33503, 33503, [](CjeDoc& d, int) { d.ToggleJoinDisplay(); }},
    {33561, 33561, [](CjeDoc& d, int) { d.CycleGraphPoints(); }},
    {35131, 35131, [](CjeDoc& d, int) { d.ToggleModelData(); }},
    {33541, 33541, [](CjeDoc& d, int) { d.ToggleZoomView(); }},
    {33504, 33504, [](CjeDoc& d, int) { d.ZoomAll(); }},
    {33508, 33508, [](CjeDoc& d, int) { d.SetZone(); }},
    {33501, 33501, [](CjeDoc& d, int) { d.GetCursor().SetToolMode(kToolZoom); }},
    {33623, 33623, [](CjeDoc& d, int) { d.AutoScaleContext(); }},
    {35406, 35406, [](CjeDoc& d, int) { d.AutoScaleFromZeroContext(); }},
    {35407, 35407, [](CjeDoc& d, int) { d.FullScaleContext(); }},
    {33605, 33605, [](CjeDoc& d, int) { d.EditOptions(); }},
    {33593, 33596, [](CjeDoc& d, int c) { d.OnCursorKey(c); }},
    {32776, 32776, [](CjeDoc& d, int c) { d.OnCursorKey(c); }},
    {32778, 32778, [](CjeDoc& d, int c) { d.OnCursorKey(c); }},
    {33625, 33626, [](CjeDoc& d, int c) { d.OnCursorKey(c); }},
    {35212, 35212, [](CjeDoc& d, int) { d.PlaybackStep(false); },
     [](CjeDoc& d) { return d.CanPlaybackStep(false); }},
    {35213, 35213, [](CjeDoc& d, int) { d.PlaybackStep(true); },
     [](CjeDoc& d) { return d.CanPlaybackStep(true); }},
    {35164, 35164, [](CjeDoc& d, int) { d.FollowPlaybackThumb(); },
     [](CjeDoc& d) { return d.CanFollowPlaybackThumb(); }},
};

// Shared by OnCommand and GetCommandState, so a command that can run also has a state. The pointer
// leads into the constant table and stays valid while the program runs.
const Command* FindCommand(int command) {
    const auto found = std::find_if(std::begin(kCommands), std::end(kCommands), [command](const Command& c) {
        // Both ends count: 32806 finds the row 32805 to 32806, while 32809 lies past the row 32807
        // to 32808 and finds nothing.
        return command >= c.first && command <= c.last;
    });
    return found == std::end(kCommands) ? nullptr : &*found;
}

} // namespace

// True means the id has a row here, not that its handler achieved anything. False leaves the
// command unhandled, and in that case no user command is noted either.
bool CjeDoc::OnCommand(int command) {
    const Command* entry = FindCommand(command);
    if (!entry)
        return false;
    // What the command meets at the interface is news to the user, even the same error.
    CjeGlobal::NoteUserCommand();
    // The enabled test is not consulted here; it serves GetCommandState only. The id is passed on
    // because rows with a range derive their argument from it.
    entry->run(*this, command);
    return true;
}

// Fills in the state for ids in the table; for an unknown id it returns false and leaves the state
// as the caller set it.
bool CjeDoc::GetCommandState(int command, CommandState& state) {
    const Command* entry = FindCommand(command);
    if (!entry)
        return false;
    // A null test counts as enabled. Start (32771) has none and is thus enabled, while 33600
    // depends on CanToggleOverlay.
    state.enabled = !entry->enabled || entry->enabled(*this);
    // Here a null test means the opposite, not ticked. Both fields are written on each successful
    // call, so no earlier value survives.
    state.checked = entry->checked && entry->checked(*this);
    return true;
}
