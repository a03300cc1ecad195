/*
 * Routes update and command calls to the first added range whose id span holds the id, turning the
 * id into an entry index relative to the range's first id.
 */
#include "command_range_router.h"

CCommandRange* CCommandRangeRouter::FindRange(UINT id) const {
    if (id > 0xFFFF) return nullptr;
    for (const std::unique_ptr<CCommandRange>& range : m_ranges)
        if (range->Holds(id)) return range.get();
    return nullptr;
}

BOOL CCommandRangeRouter::OnUpdateCommandRange(CCmdUI* ui) {
    CCommandRange* range = FindRange(ui->m_nID);
    if (!range) return FALSE;
    // A range with entries is enabled before Update runs, so Update can still disable it.
    if (!range->m_entries.empty()) ui->Enable(TRUE);
    range->Update(ui);
    return TRUE;
}

BOOL CCommandRangeRouter::OnCommandRange(UINT id) {
    CCommandRange* range = FindRange(id);
    if (!range) return FALSE;
    // With a first id of 2000, id 2003 gives index 3.
    const size_t index = id - range->m_firstID;
    // A range may claim more ids than it has entries: those have nothing to offer the owner.
    const bool taken =
        index < range->m_entries.size() && m_pOwner && m_pOwner->OnRangeEntry(range->m_entries[index]);
    if (!taken) range->Perform(static_cast<int>(index));
    return TRUE;
}
