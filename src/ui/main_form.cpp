// The main window's layout (positions and sizes in design units, scaled by
// the design metrics) and its handlers.
#include "main_form.h"

#include "application.h"
#include "design_metrics.h"

namespace formkeeper {
namespace {

// Design geometry, scaled.
void Place(QWidget& widget, int left, int top, int width, int height) {
  widget.setGeometry(ScaledRect(left, top, width, height));
}

}  // namespace

// The sheets and buttons are all built before DoCreate, because FormCreate loads the state file
// into controls that must already exist. Each CreateTabSheet call builds its sheet with everything
// nested on it, so no part of the window is left to be created later on demand.
TfrmMain::TfrmMain(QWidget* parent) : TForm(parent) {
  setWindowTitle(QStringLiteral("frmMain"));
  resize(Scaled(444), Scaled(325));

  PageControlA = new TPageControl(*this, this, QStringLiteral("PageControlA"));
  Place(*PageControlA, 24, 24, 393, 209);
  CreateTabSheet1();
  CreateTabSheet2();
  CreateTabSheet3();
  // Selected once all three sheets exist, by asking the sheet for its index. Together with the
  // choices made for PageControl1 and PageControl5, the design state opens on TabSheet3, then
  // TabSheet5, then TabSheet8.
  PageControlA->SetActivePageIndex(TabSheet3->PageIndex());

  Button1 =
      new TButton(*this, this, QStringLiteral("Button1"), QStringLiteral("重新載入WXYZ.TXT儲存值"));
  Place(*Button1, 48, 263, 185, 25);
  Button1->OnClick = [this] { Button1Click(); };

  Button2 =
      new TButton(*this, this, QStringLiteral("Button2"), QStringLiteral("顯示 edit6 值(數量)"));
  Place(*Button2, 265, 263, 127, 25);
  Button2->OnClick = [this] { Button2Click(); };

  // Both handlers are set before DoCreate runs; OnCreate set any later would miss its one call.
  OnClose = [this] { FormClose(); };
  OnCreate = [this] { FormCreate(); };
  DoCreate();
}

// Members go before the base class, so a keeper still in X is released while the TForm part it was
// built on exists. Writing the state file is left to FormClose.
TfrmMain::~TfrmMain() = default;

void TfrmMain::CreateTabSheet1() {
  TabSheet1 =
      new TTabSheet(*this, *PageControlA, QStringLiteral("TabSheet1"), QStringLiteral("TabSheet1"));

  Edit1 = new TEdit(*this, TabSheet1, QStringLiteral("Edit1"));
  Place(*Edit1, 32, 24, 121, 21);
  Edit1->setText(QStringLiteral("Edit1"));

  RadioGroup1 = new TRadioGroup(*this, TabSheet1, QStringLiteral("RadioGroup1"),
                                QStringLiteral("RadioGroup1"));
  Place(*RadioGroup1, 200, 32, 145, 121);
  RadioGroup1->SetItems({"AAA", "BBB", "CCC", "DDD", "EEE", "FFF", "GGG"});
}

// Coordinates are relative to the direct parent: the three controls on Panel1 count from its
// corner, not from the sheet's. They stack without overlap: ComboBox1 ends at 40 + 21 = 61, and
// ListBox1 starts at 64.
void TfrmMain::CreateTabSheet2() {
  TabSheet2 =
      new TTabSheet(*this, *PageControlA, QStringLiteral("TabSheet2"), QStringLiteral("TabSheet2"));

  Panel1 = new TPanel(*this, TabSheet2, QStringLiteral("Panel1"), QStringLiteral("Panel1"));
  Place(*Panel1, 40, 3, 217, 166);
  Panel1->SetColor(QColor(255, 255, 128));

  CheckBox1 =
      new TCheckBox(*this, Panel1, QStringLiteral("CheckBox1"), QStringLiteral("CheckBox1"));
  Place(*CheckBox1, 16, 16, 97, 17);

  ListBox1 = new TListBox(*this, Panel1, QStringLiteral("ListBox1"));
  Place(*ListBox1, 16, 64, 97, 89);
  // The row height is scaled like the bounds, so the rows keep their proportion to the box: six
  // rows of 13 take 78 of its 89 units.
  ListBox1->SetItemHeight(Scaled(13));
  ListBox1->SetItems({"1", "2", "3", "4", "5", "6"});

  ComboBox1 = new TComboBox(*this, Panel1, QStringLiteral("ComboBox1"));
  Place(*ComboBox1, 16, 40, 97, 21);
  ComboBox1->SetItems({"A", "B", "C", "D", "E", "F"});
  // Set after the items, since a Qt combo box may select its first item when it is filled and so
  // replace the text.
  ComboBox1->setEditText(QStringLiteral("ComboBox1"));
}

void TfrmMain::CreateTabSheet3() {
  TabSheet3 =
      new TTabSheet(*this, *PageControlA, QStringLiteral("TabSheet3"), QStringLiteral("TabSheet3"));

  PageControl1 = new TPageControl(*this, TabSheet3, QStringLiteral("PageControl1"));
  Place(*PageControl1, 0, 0, 385, 181);
  AlignClient(*PageControl1);
  CreateTabSheet4();
  CreateTabSheet5();
  PageControl1->SetActivePageIndex(TabSheet5->PageIndex());
}

// PageControl2 and PageControl3 share the same bounds, so the order of the two calls decides which
// one is seen. TabSheet6 goes on the upper one.
void TfrmMain::CreateTabSheet4() {
  TabSheet4 =
      new TTabSheet(*this, *PageControl1, QStringLiteral("TabSheet4"), QStringLiteral("TabSheet4"));

  PageControl2 = new TPageControl(*this, TabSheet4, QStringLiteral("PageControl2"));
  Place(*PageControl2, 0, 0, 377, 153);
  AlignClient(*PageControl2);

  // Created after PageControl2, so it lies above it.
  PageControl3 = new TPageControl(*this, TabSheet4, QStringLiteral("PageControl3"));
  Place(*PageControl3, 0, 0, 377, 153);
  AlignClient(*PageControl3);
  CreateTabSheet6();
  PageControl3->SetActivePageIndex(TabSheet6->PageIndex());
}

// Called from CreateTabSheet4, so TabSheet6 and Edit4 come before TabSheet5 in the creation order,
// despite their numbers.
void TfrmMain::CreateTabSheet6() {
  TabSheet6 =
      new TTabSheet(*this, *PageControl3, QStringLiteral("TabSheet6"), QStringLiteral("TabSheet6"));

  Edit4 = new TEdit(*this, TabSheet6, QStringLiteral("Edit4"));
  Place(*Edit4, 24, 16, 121, 21);
  Edit4->setText(QStringLiteral("Edit4"));
}

// PageControl4 is created first and takes up the sheet's area, so the controls created after it
// lie above it. They are its siblings, not its children: their parent is TabSheet5.
void TfrmMain::CreateTabSheet5() {
  TabSheet5 =
      new TTabSheet(*this, *PageControl1, QStringLiteral("TabSheet5"), QStringLiteral("TabSheet5"));

  PageControl4 = new TPageControl(*this, TabSheet5, QStringLiteral("PageControl4"));
  Place(*PageControl4, 0, 0, 377, 153);
  AlignClient(*PageControl4);

  ComboBox2 = new TComboBox(*this, TabSheet5, QStringLiteral("ComboBox2"));
  Place(*ComboBox2, 16, 114, 145, 21);
  ComboBox2->SetItems({"AA", "BB", "CC", "DD", "EE", "FF", "GG", "HH"});
  ComboBox2->setEditText(QStringLiteral("ComboBox2"));

  ListBox2 = new TListBox(*this, TabSheet5, QStringLiteral("ListBox2"));
  Place(*ListBox2, 8, 8, 129, 73);
  ListBox2->SetItemHeight(Scaled(13));
  // Seven rows of 13 units need 91, more than the box's height of 73, so not all of them show at
  // once.
  ListBox2->SetItems({"A1", "B1", "C1", "D1", "E1", "F1", "G1"});

  Edit2 = new TEdit(*this, TabSheet5, QStringLiteral("Edit2"));
  Place(*Edit2, 16, 87, 121, 21);
  Edit2->setText(QStringLiteral("Edit2"));

  PageControl5 = new TPageControl(*this, TabSheet5, QStringLiteral("PageControl5"));
  Place(*PageControl5, 184, 10, 180, 130);
  CreateTabSheet7();
  CreateTabSheet8();
  PageControl5->SetActivePageIndex(TabSheet8->PageIndex());
}

void TfrmMain::CreateTabSheet7() {
  TabSheet7 =
      new TTabSheet(*this, *PageControl5, QStringLiteral("TabSheet7"), QStringLiteral("TabSheet7"));

  Label1 = new TLabel(*this, TabSheet7, QStringLiteral("Label1"), QStringLiteral("Label1"));
  // Only the position is set; the label gets no design size, unlike the controls that go through
  // Place.
  Label1->move(Scaled(16), Scaled(8));

  Edit3 = new TEdit(*this, TabSheet7, QStringLiteral("Edit3"));
  Place(*Edit3, 16, 27, 121, 21);
  Edit3->setText(QStringLiteral("Edit3"));
}

void TfrmMain::CreateTabSheet8() {
  TabSheet8 =
      new TTabSheet(*this, *PageControl5, QStringLiteral("TabSheet8"), QStringLiteral("TabSheet8"));

  Edit5 = new TEdit(*this, TabSheet8, QStringLiteral("Edit5"));
  Place(*Edit5, 3, 3, 121, 21);
  Edit5->setText(QStringLiteral("Edit5"));

  Panel2 = new TPanel(*this, TabSheet8, QStringLiteral("Panel2"), QStringLiteral("Panel2"));
  Place(*Panel2, 19, 48, 150, 51);
  // Hidden to match CheckBox2, which is created unchecked below; from then on CheckBox2Click keeps
  // the two in step.
  Panel2->setVisible(false);

  Label2 = new TLabel(*this, Panel2, QStringLiteral("Label2"), QStringLiteral("數量"));
  Label2->move(Scaled(8), Scaled(5));

  Edit6 = new TEdit(*this, Panel2, QStringLiteral("Edit6"));
  Place(*Edit6, 8, 20, 25, 28);
  Edit6->setFont(DesignFont(12));
  Edit6->setText(QStringLiteral("2"));

  UpDown1 = new TUpDown(*this, Panel2, QStringLiteral("UpDown1"));
  // Left edge 33 is Edit6's 8 + 25, with the same top and height, so the spinner sits flush
  // against the edit box. Moving or widening one means moving the other.
  Place(*UpDown1, 33, 20, 16, 28);
  // The range, the position and Edit6's text agree: 2 is the lowest value allowed and also the
  // starting one. Change all three together.
  UpDown1->SetRange(2, 10);
  UpDown1->SetAssociate(Edit6);
  UpDown1->SetPosition(2);

  CheckBox2 = new TCheckBox(*this, TabSheet8, QStringLiteral("CheckBox2"),
                            QStringLiteral("(選購)CheckBox2"));
  Place(*CheckBox2, 20, 30, 133, 17);
  // Connected last, when both objects the handler reads, CheckBox2 and Panel2, exist.
  CheckBox2->OnClick = [this] { CheckBox2Click(); };
}

void TfrmMain::FormCreate() {
  // Stored before the load, so a failed load still leaves the window a
  // keeper for the reload and the close.
  X = std::make_unique<TUserConfig>(*this);
  X->LoadFromFile2(kStateFileName);
}

void TfrmMain::Button1Click() {
  // Released first, so the form never has two keepers at once. If the load then throws, the new
  // keeper is already in X and a later close can still save.
  X.reset();
  X = std::make_unique<TUserConfig>(*this);
  X->LoadFromFile2(kStateFileName);
}

// Shows the text just as it stands in the box, without reading it as a number or checking it
// against the spinner's range.
void TfrmMain::Button2Click() { ShowMessage(Edit6->text()); }

void TfrmMain::CheckBox2Click() { Panel2->setVisible(CheckBox2->isChecked()); }

void TfrmMain::FormClose() {
  // Once closed there is no keeper; a further close (Qt may send one when
  // the application quits) has nothing to save.
  if (!X) return;
  // This order keeps the keeper on a failed save: the exception leaves before reset() runs, so the
  // next close finds X set and tries again.
  X->SaveToFile2(kStateFileName);
  X.reset();
}

}  // namespace formkeeper
