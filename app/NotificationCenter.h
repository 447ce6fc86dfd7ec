// The application's default notification centre: named notifications delivered synchronously to
// every observer of that name, on the posting thread. Observers that must touch the window queue
// their work to the main thread themselves. Any thread may post; adding and removing observers
// happens on the main thread.
#pragma once

#include <QString>
#include <QVariant>

#include <functional>
#include <mutex>
#include <vector>

class NotificationCenter {
public:
    using Handler = std::function<void(const QVariant& object)>;

    static NotificationCenter& defaultCenter();

    // Registers handler for the notifications called name, on behalf of observer.
    void addObserver(const void* observer, const QString& name, Handler handler);
    // Removes every registration of observer. Once it returns, no handler of observer runs or will run.
    void removeObserver(const void* observer);
    // Calls the handlers of name, in registration order, on the calling thread.
    void postNotification(const QString& name, const QVariant& object = QVariant());

private:
    struct Registration {
        const void* observer;
        QString name;
        Handler handler;
    };
    std::recursive_mutex m_mutex;
    std::vector<Registration> m_registrations;
};
