// The order in which the panes and cursors visit the values of a series, and the
// search for the position whose value lies nearest to a given value.
#pragma once

class CaaGraphScale;

// The base is an order of no items; derived orders say how many items they hold and
// which item stands at each position.
class CaaGraphOrder {
public:
    CaaGraphOrder() = default;
    virtual ~CaaGraphOrder() = default;

    virtual int GetItemCount() const { return 0; }
    virtual int GetPositionCount() const { return 0; }
    virtual int PositionOfItem(int item) const { return item >= 0 && item < GetItemCount() ? item : -1; }
    virtual int ItemAtPosition(int position) const {
        return position >= 0 && position < GetPositionCount() ? position : -1;
    }
    virtual bool IsAscending() const { return false; }
    virtual bool IsDescending() const { return false; }

    // The scale's value of the item at a position; a position outside the order is missing.
    double ValueAt(int position, const CaaGraphScale& scale) const;
    int NearestPosition(double x, const CaaGraphScale& scale) const;
};

// Items 0 to count - 1 in their own order.
class CaaGraphItemOrder : public CaaGraphOrder {
public:
    int GetItemCount() const override { return m_count; }
    int GetPositionCount() const override { return m_count; }

    int m_count = 0;
};
