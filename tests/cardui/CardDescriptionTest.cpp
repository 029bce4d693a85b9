#include "cardui/CardDescription.h"

#include <type_traits>

// A product describes its card by aggregate initialisation and moves it into the editor; the rows
// and slots copy their own descriptions. These hold at compile time.
static_assert (std::is_aggregate_v<cardui::CardSpec> && std::is_aggregate_v<cardui::RowSpec>
               && std::is_aggregate_v<cardui::SlotSpec> && std::is_aggregate_v<cardui::Theme>);
static_assert (std::is_nothrow_move_constructible_v<cardui::CardSpec>);
static_assert (std::is_copy_constructible_v<cardui::RowSpec> && std::is_copy_assignable_v<cardui::RowSpec>);
static_assert (std::is_copy_constructible_v<cardui::SlotSpec> && std::is_copy_assignable_v<cardui::SlotSpec>);
static_assert (sizeof (cardui::Energy) == 4);
