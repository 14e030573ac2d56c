// The model that several list boxes of one panel share: every call goes to a
// delegate together with this proxy, so the delegate can tell its lists apart.
// Adds a switch that silences user actions and the detection of a slow
// second click on an already clicked row. Message thread only.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace qz {

class ListBoxModelProxy : public juce::ListBoxModel, private juce::Timer
{
public:
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual int getNumRows(ListBoxModelProxy& proxy) = 0;
        virtual void paintListBoxItem(ListBoxModelProxy& proxy, int row, juce::Graphics& g, int width, int height,
                                      bool selected) = 0;
        virtual void selectedRowsChanged(ListBoxModelProxy&, int /*lastRow*/) {}
        virtual void backgroundClicked(ListBoxModelProxy&, const juce::MouseEvent&) {}
        virtual void listBoxItemClicked(ListBoxModelProxy&, int /*row*/, const juce::MouseEvent&) {}
        // A left click on the row that was clicked last, not followed by a
        // double click.
        virtual void listBoxItemClickedAgain(ListBoxModelProxy&, int /*row*/) {}
        virtual void listBoxItemDoubleClicked(ListBoxModelProxy&, int /*row*/, const juce::MouseEvent&) {}
        virtual void deleteKeyPressed(ListBoxModelProxy&, int /*lastRowSelected*/) {}
        virtual void returnKeyPressed(ListBoxModelProxy&, int /*lastRowSelected*/) {}
        virtual juce::var getDragSourceDescription(ListBoxModelProxy&, const juce::SparseSet<int>& /*rows*/)
        {
            return {};
        }
        virtual juce::String getTooltipForRow(ListBoxModelProxy&, int /*row*/) { return {}; }
    };

    ListBoxModelProxy() = default;
    ~ListBoxModelProxy() override { stopTimer(); }

    // Not owned.
    void setDelegate(Delegate* newDelegate) { delegate = newDelegate; }
    Delegate* getDelegate() const { return delegate; }
    // While disabled no user action reaches the delegate; rows still paint.
    void setEnabled(bool shouldBeEnabled);
    bool isEnabled() const { return enabled; }

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent& event) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent& event) override;
    void backgroundClicked(const juce::MouseEvent& event) override;
    void selectedRowsChanged(int lastRowSelected) override;
    void deleteKeyPressed(int lastRowSelected) override;
    void returnKeyPressed(int lastRowSelected) override;
    void listWasScrolled() override;
    juce::var getDragSourceDescription(const juce::SparseSet<int>& rows) override;
    juce::String getTooltipForRow(int row) override;

private:
    void timerCallback() override;
    void resetPendingClick();
    bool isRow(int row);

    Delegate* delegate = nullptr;
    bool enabled = false;
    // The row of the last left click; -1 when none counts.
    int pendingRow = -1;
};

} // namespace qz
