/*
 * Declares a status bar that owns a collection of panels, each panel holding its text, width,
 * alignment, style and bevel. The collection keeps a non-owning pointer back to its bar so that
 * panel changes can repaint it.
 */
#pragma once
// Status bars and their panels.
#include "controls.h"

#include "platform/classes/collection.h"

// With psOwnerDraw, the bar's OnDrawPanel event paints the panel's contents.
ORV_ENUM(TStatusPanelStyle, psText, psOwnerDraw)
ORV_ENUM(TStatusPanelBevel, pbNone, pbLowered, pbRaised)

class TStatusPanel : public TCollectionItem {
  ORV_CLASS(TStatusPanel, TCollectionItem)
  explicit TStatusPanel(TCollection* collection);
  const QString& Text() const { return text_; }
  void SetText(const QString& v);
  int Width() const { return width_; }
  void SetWidth(int v);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment v);
  TStatusPanelStyle Style() const { return style_; }
  void SetStyle(TStatusPanelStyle v) { style_ = v; }
  TStatusPanelBevel Bevel() const { return bevel_; }
  void SetBevel(TStatusPanelBevel v) { bevel_ = v; }
  void Assign(TPersistent* source) override;

 private:
  QString text_;
  // Width in pixels; the last panel ignores it and fills the rest of the bar.
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
  TStatusPanelStyle style_ = psText;
  TStatusPanelBevel bevel_ = pbLowered;
};

class TStatusBar;

class TStatusPanels : public TCollection {
  ORV_CLASS(TStatusPanels, TCollection)
  explicit TStatusPanels(TStatusBar* bar);
  TStatusPanel* Items(int index) const {
    // The cast holds because the constructor creates the collection with TStatusPanel as its item
    // class.
    return static_cast<TStatusPanel*>(TCollection::Items(index));
  }
  TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }

 protected:
  void Update(TCollectionItem* item) override;

 private:
  // Not owned: the bar owns this collection through panels_.
  TStatusBar* bar_;
};

// The handler receives the bar, the panel and the panel's rectangle as PanelRect computes it.
ORV_EVENT(TDrawPanelEvent, void(TObject*, TStatusPanel*, TRect),
          "procedure(StatusBar: TStatusBar; Panel: TStatusPanel; const Rect: TRect)")

class TStatusBar : public TCustomControl {
  ORV_CLASS(TStatusBar, TCustomControl)
  explicit TStatusBar(TComponent* owner);
  ~TStatusBar() override;
  TStatusPanels* Panels() const { return panels_.get(); }
  void SetPanels(TStatusPanels* v);
  bool SimplePanel() const { return simplePanel_; }
  void SetSimplePanel(bool v);
  const QString& SimpleText() const { return simpleText_; }
  void SetSimpleText(const QString& v);
  bool SizeGrip() const { return sizeGrip_; }
  void SetSizeGrip(bool v) { sizeGrip_ = v; }
  // The rectangle of a panel (the last one takes what is left).
  TRect PanelRect(int index) const;
  void Paint() override;

  TDrawPanelEvent OnDrawPanel;

 private:
  // Created in the constructor and never replaced, so Panels() does not return null.
  std::unique_ptr<TStatusPanels> panels_;
  bool simplePanel_ = false;
  QString simpleText_;
  bool sizeGrip_ = true;
};
