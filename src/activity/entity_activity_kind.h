#pragma once

namespace torvana {

// The entities that carry an activity timeline; the invoice history also uses it to say
// what a linked name opens.
enum class EntityActivityKind { invoice, offer, customer };

} // namespace torvana
