/*
 * Keeps one process-wide list of handlers and calls those whose name matches a post, all under a
 * single recursive mutex.
 */
#include "NotificationCenter.h"

#include <algorithm>

NotificationCenter& NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void* observer, const QString& name, Handler handler)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_registrations.push_back({observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::erase_if(m_registrations, [observer](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::postNotification(const QString& name, const QVariant& object)
{
    // Handlers run under the lock so that removeObserver cannot return while one of them still runs.
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A handler may itself add or remove observers, since the recursive mutex lets the same thread
    // in again; looping over a copy keeps the iteration valid when that changes m_registrations.
    const std::vector<Registration> current = m_registrations;
    for (const Registration& r : current) {
        if (r.name == name)
            r.handler(object);
    }
}
