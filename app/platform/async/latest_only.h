#pragma once

// "Latest wins" for one kind of load: each start hands out a ticket, and only the newest
// ticket's result may be applied. One per kind of load on a screen.
class LatestOnly
{
public:
    int start() { return ++m_last; }
    bool isLatest(int ticket) const { return ticket == m_last; }
    // Makes every ticket handed out so far stale.
    void dropAll() { ++m_last; }

private:
    int m_last = 0;
};
