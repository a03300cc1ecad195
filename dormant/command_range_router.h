// A window's commands handed out by ranges of ids: each range answers the ids from its first one for as
// many entries as it has, enabling them and performing them by entry index, after offering the entry to
// the owner window.
#pragma once

#include "gui_commands.h"

#include <algorithm>
#include <memory>
#include <vector>

class CCommandRange {
  public:
    CCommandRange(UINT firstID, int count, std::vector<DWORD> entries)
        : m_firstID(firstID), m_count(count), m_entries(std::move(entries)) {}
    virtual ~CCommandRange() = default;
    bool Holds(UINT id) const {
        return id >= m_firstID && id - m_firstID < static_cast<UINT>(std::max(0, m_count));
    }

    virtual void Update(CCmdUI* ui) {}
    virtual void Perform(int index) {}

    UINT m_firstID;
    int m_count;
    std::vector<DWORD> m_entries;
};

// The window the router works for; it may take an entry itself (TRUE) instead of the range performing it.
class CRangeOwner {
  public:
    virtual ~CRangeOwner() = default;
    virtual BOOL OnRangeEntry(DWORD entry) = 0;
};

class CCommandRangeRouter {
  public:
    explicit CCommandRangeRouter(CRangeOwner* owner = nullptr) : m_pOwner(owner) {}

    void AddRange(std::unique_ptr<CCommandRange> range) { m_ranges.push_back(std::move(range)); }
    // The range holding the id, or null.
    CCommandRange* FindRange(UINT id) const;

    // Update handler for ids 0 to 0xFFFF: FALSE when no range holds the id, so routing goes on.
    BOOL OnUpdateCommandRange(CCmdUI* ui);
    // Command handler for ids 0 to 0xFFFF: FALSE when no range holds the id.
    BOOL OnCommandRange(UINT id);

    CRangeOwner* m_pOwner;
    std::vector<std::unique_ptr<CCommandRange>> m_ranges;
};
