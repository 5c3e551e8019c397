#pragma once

#include "Core/Models/WorkItem.h"

#include <QList>

// The demonstration mailbox: 50 fictional work items with simulated analyses, so that a user without
// Mail access or without an API key sees the queues filled, the three priority levels, ambiguous
// dossiers, uncertainties, deadlines, missing information, no-reply senders and one failed analysis.
//
// The set is the inbox of one person working for two fictional organisations, a letting and sales
// agency and a co-ownership management firm. Every name, address and place in it is invented; the
// addresses use the domains reserved for examples. Nothing of it ever reaches a model provider: the
// items are not real (`isReal` false, empty content hash, no reception date).
namespace Corvelle::DemoMailbox {

// "demo-01" … "demo-50", in that order; built afresh at every call, always with the same content.
QList<WorkItem> items();

} // namespace Corvelle::DemoMailbox
