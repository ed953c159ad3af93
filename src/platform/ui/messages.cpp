/*
 * A posted-message bus and a per-class handler table on top of the Qt event loop. Handlers are
 * kept by class and message number, and a lookup climbs the class chain. A send runs at once,
 * either through the target's WndProc or through the table. A post adds an entry to one queue of
 * id-numbered entries and raises one Qt event for that id. When the event arrives, the entry is
 * found by its id and removed before it is delivered. A dropped entry or a drained queue therefore
 * leaves events that do nothing.
 */
#include "messages.h"

#include "uientry.h"

#include "platform/data/dbdriver.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QHash>
#include <QtCore/QObject>

#include <deque>
#include <limits>

namespace {

// The key of the handler table: a class and a message number. Equality compares both fields, and
// qHash combines both.
struct TKey {
  TClass cls;
  quint32 msg;
  friend bool operator==(const TKey&, const TKey&) = default;
};
size_t qHash(const TKey& k, size_t seed = 0) { return qHashMulti(seed, k.cls, k.msg); }

// The table is a function-local static, so it is built on first use.
QHash<TKey, TMessageHandler>& Handlers() {
  static QHash<TKey, TMessageHandler> handlers;
  return handlers;
}

struct TQueued {
  quint64 id;
  qint64 target;
  TMessage message;
};

const QEvent::Type kBusEvent = QEvent::Type(QEvent::registerEventType());

class TBusEvent : public QEvent {
 public:
  explicit TBusEvent(quint64 id) : QEvent(kBusEvent), Id(id) {}
  quint64 Id;
};

// The queue lives beside the Qt events: each event names its entry, so dropping an entry
// leaves an event that finds nothing.
class TBus : public QObject {
 public:
  // Entries waiting to be delivered, oldest first; DropPendingMessage can remove any of them.
  std::deque<TQueued> Queue;
  // Starts at 1 and grows by one on each post, so every queued entry has its own id.
  quint64 NextId = 1;

  // The target travels as a handle: if the object has gone, FromHandle gives nullptr and the
  // message is skipped.
  void Deliver(TQueued entry) {
    TObject* target = TObject::FromHandle(entry.target);
    if (target == nullptr) return;
    SafeEntry(target, [&] {
      SendMessageTo(target, entry.message.Msg, entry.message.WParam, entry.message.LParam);
    });
  }

 protected:
  void customEvent(QEvent* event) override {
    if (event->type() != kBusEvent) return;
    const quint64 id = static_cast<TBusEvent*>(event)->Id;
    // Inside a statement's wait its handler would find the connection busy: it waits, still
    // queued, for the statement, the messages in the order they were posted.
    if (DbPutOffWhileWaiting(std::numeric_limits<qint64>::min() + qint64(id),
                             [this, id] { DeliverQueued(id); }))
      return;
    // Nothing put it off, so the message is delivered now.
    DeliverQueued(id);
  }

 private:
  // A linear search by id. When no entry matches, because it was dropped or already drained, the
  // call does nothing. The entry is copied and erased before delivery, so a handler that posts or
  // drops messages changes the deque without invalidating the iterator.
  void DeliverQueued(quint64 id) {
    for (auto it = Queue.begin(); it != Queue.end(); ++it) {
      if (it->id != id) continue;
      TQueued entry = *it;
      Queue.erase(it);
      Deliver(entry);
      return;
    }
  }
};

TBus& Bus() {
  static TBus* bus = new TBus;  // lives as long as the process: posted events may outlive main
  return *bus;
}

}  // namespace

// An empty handler removes the key instead of storing it.
void RegisterMessageHandler(TClass cls, quint32 msg, TMessageHandler handler) {
  if (!handler) {
    Handlers().remove(TKey{cls, msg});
    return;
  }
  Handlers().insert(TKey{cls, msg}, std::move(handler));
}

// The returned pointer points into the hash, so any insert or remove in the table can invalidate
// it.
const TMessageHandler* FindMessageHandler(TClass cls, quint32 msg) {
  const auto& handlers = Handlers();
  if (handlers.isEmpty()) return nullptr;
  // Tries the object's own class first, then each parent; the nearest class with a handler wins.
  for (TClass c = cls; c != nullptr; c = c->ClassParent()) {
    auto it = handlers.constFind(TKey{c, msg});
    if (it != handlers.constEnd()) return &it.value();
  }
  return nullptr;
}

bool DispatchMessage(TObject* target, TMessage& message) {
  if (target == nullptr) return false;
  const TMessageHandler* handler = FindMessageHandler(target->ClassType(), message.Msg);
  if (handler == nullptr) return false;
  const TMessageHandler copy = *handler;  // the table may change inside the handler
  copy(target, message);
  return true;
}

qint64 SendMessageTo(TObject* target, quint32 msg, qint64 wParam, qint64 lParam) {
  if (target == nullptr) return 0;
  // Result starts at 0, so an unhandled message answers 0.
  TMessage m{msg, wParam, lParam, 0};
  if (auto* t = dynamic_cast<IMessageTarget*>(target))
    t->WndProc(m);
  else
    DispatchMessage(target, m);
  return m.Result;
}

void PostMessageTo(TObject* target, quint32 msg, qint64 wParam, qint64 lParam) {
  if (target == nullptr) return;
  TBus& bus = Bus();
  // For example, three posts get ids 1, 2 and 3, and the Qt events name them in that order.
  const quint64 id = bus.NextId++;
  bus.Queue.push_back(TQueued{id, target->ObjectHandle(), TMessage{msg, wParam, lParam, 0}});
  QCoreApplication::postEvent(&bus, new TBusEvent(id));
}

bool HasPendingMessage(TObject* target, quint32 msg) {
  if (target == nullptr) return false;
  const qint64 h = target->ObjectHandle();
  for (const TQueued& q : Bus().Queue) {
    // Matches on the handle, so a message for an object that has since gone still counts here.
    if (q.target == h && q.message.Msg == msg) return true;
  }
  return false;
}

bool DropPendingMessage(TObject* target, quint32 msg) {
  if (target == nullptr) return false;
  const qint64 h = target->ObjectHandle();
  auto& queue = Bus().Queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    // Only the oldest matching entry is removed; its Qt event will later find nothing.
    if (it->target == h && it->message.Msg == msg) {
      queue.erase(it);
      return true;
    }
  }
  return false;
}

// Each pass takes the front entry, so messages that handlers post during the drain are delivered
// in the same loop. The count also includes entries whose target had gone and that were skipped.
int DeliverPendingMessages() {
  TBus& bus = Bus();
  int count = 0;
  while (!bus.Queue.empty()) {
    TQueued entry = bus.Queue.front();
    bus.Queue.pop_front();
    bus.Deliver(entry);
    ++count;
  }
  return count;
}

int PendingMessageCount() { return int(Bus().Queue.size()); }
