#include "effects/gui/ListBoxModelProxy.h"

namespace qz {

namespace {

// Time after a second click before it counts as a slow one, beyond the
// double-click timeout (milliseconds).
constexpr int slowClickMarginMs = 100;

} // namespace

void ListBoxModelProxy::setEnabled(bool shouldBeEnabled)
{
    if (shouldBeEnabled != enabled)
        resetPendingClick();
    enabled = shouldBeEnabled;
}

void ListBoxModelProxy::resetPendingClick()
{
    stopTimer();
    pendingRow = -1;
}

bool ListBoxModelProxy::isRow(int row)
{
    return delegate != nullptr && row >= 0 && row < delegate->getNumRows(*this);
}

int ListBoxModelProxy::getNumRows()
{
    return delegate != nullptr ? delegate->getNumRows(*this) : 0;
}

void ListBoxModelProxy::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (isRow(row))
        delegate->paintListBoxItem(*this, row, g, width, height, selected);
}

void ListBoxModelProxy::listBoxItemClicked(int row, const juce::MouseEvent& event)
{
    if (!enabled)
        return;
    if (delegate != nullptr)
        delegate->listBoxItemClicked(*this, row, event);
    if (!event.mods.isLeftButtonDown())
        pendingRow = -1;
    else if (row == pendingRow)
        startTimer(juce::MouseEvent::getDoubleClickTimeout() + slowClickMarginMs);
    if (event.mods.isLeftButtonDown())
        pendingRow = row;
}

void ListBoxModelProxy::listBoxItemDoubleClicked(int row, const juce::MouseEvent& event)
{
    stopTimer();
    pendingRow = row;
    if (enabled && delegate != nullptr)
        delegate->listBoxItemDoubleClicked(*this, row, event);
}

void ListBoxModelProxy::backgroundClicked(const juce::MouseEvent& event)
{
    resetPendingClick();
    if (enabled && delegate != nullptr)
        delegate->backgroundClicked(*this, event);
}

void ListBoxModelProxy::selectedRowsChanged(int lastRowSelected)
{
    resetPendingClick();
    if (enabled && delegate != nullptr)
        delegate->selectedRowsChanged(*this, lastRowSelected);
}

void ListBoxModelProxy::deleteKeyPressed(int lastRowSelected)
{
    resetPendingClick();
    if (enabled && delegate != nullptr)
        delegate->deleteKeyPressed(*this, lastRowSelected);
}

void ListBoxModelProxy::returnKeyPressed(int lastRowSelected)
{
    resetPendingClick();
    if (enabled && delegate != nullptr)
        delegate->returnKeyPressed(*this, lastRowSelected);
}

void ListBoxModelProxy::listWasScrolled()
{
    resetPendingClick();
}

juce::var ListBoxModelProxy::getDragSourceDescription(const juce::SparseSet<int>& rows)
{
    resetPendingClick();
    if (enabled && delegate != nullptr)
        return delegate->getDragSourceDescription(*this, rows);
    return {};
}

juce::String ListBoxModelProxy::getTooltipForRow(int row)
{
    if (enabled && delegate != nullptr)
        return delegate->getTooltipForRow(*this, row);
    return {};
}

void ListBoxModelProxy::timerCallback()
{
    stopTimer();
    if (enabled && isRow(pendingRow))
        delegate->listBoxItemClickedAgain(*this, pendingRow);
}

} // namespace qz
