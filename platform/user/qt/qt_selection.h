// The X clipboard (the CLIPBOARD selection) of another program, read on an
// X connection of our own: every wait for the owner is bounded, so a slow or
// silent owner costs at most that bound and never stalls Qt's connection.
#pragma once

#include <QByteArray>

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace qtdriver {

// How long the owner may take for one answer (one part of a large one).
constexpr int kSelectionAnswerMs = 1000;

class ForeignSelection {
 public:
  // On the display Qt uses; Usable() tells whether the connection opened.
  ForeignSelection();
  ~ForeignSelection();
  ForeignSelection(const ForeignSelection&) = delete;
  ForeignSelection& operator=(const ForeignSelection&) = delete;

  bool Usable() const { return c_ != nullptr; }
  // Asks the owner which targets it offers and returns at once; done gets
  // the names from the event loop, or none when the owner did not answer
  // within the bound. A later ask replaces one under way.
  void AskTargets(std::function<void(const std::vector<std::string>&)> done);
  // The targets the owner offers, waiting the bound at most; false when it
  // does not answer.
  bool Targets(std::vector<std::string>& names);
  // The owner's data for target, at most maxBytes, waiting the bound at
  // most for each answer; false when it refuses, falls silent or sends more.
  bool Fetch(const std::string& target, size_t maxBytes, QByteArray& data);

 private:
  struct Wanted;
  xcb_atom_t Atom(const char* name);
  std::vector<std::string> AtomNames(const xcb_atom_t* atoms, size_t count);
  std::vector<std::string> TargetNames(xcb_window_t window, xcb_atom_t property);
  // Waits (bounded) for an event that wanted matches, handling the others;
  // null when none came in time. The caller frees it.
  xcb_generic_event_t* WaitFor(const Wanted& wanted);
  void Handle(xcb_generic_event_t* event);
  void HandleQueued();
  void RequestOn(xcb_window_t window, xcb_atom_t target, xcb_atom_t property);

  xcb_connection_t* c_ = nullptr;
  xcb_window_t askWindow_ = 0;    // the requestor of AskTargets
  xcb_window_t fetchWindow_ = 0;  // the requestor of Targets and Fetch
  xcb_atom_t clipboard_ = 0, targets_ = 0, incr_ = 0, property_ = 0;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(const std::vector<std::string>&)> asked_;  // set while an ask is under way
  unsigned askSerial_ = 0;
};

}  // namespace qtdriver
