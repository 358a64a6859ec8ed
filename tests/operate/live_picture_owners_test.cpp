// Live-picture owners: one at a time, given back in the reverse order of the takes.
#include <gtest/gtest.h>

#include "operate/live_picture_owners.h"

namespace {

// Two owners stack here. The setup takes the picture with no receiver, then the scan takes it with
// scanWindow as its receiver.
TEST(LivePictureOwners, NestedOwnersGiveThePictureBackInOrder) {
  CLivePictureOwners owners;
  const int setup = 0, scan = 0, scanWindow = 0;
  EXPECT_FALSE(owners.Lent());
  owners.Take(&setup);
  owners.Take(&scan, &scanWindow);
  EXPECT_EQ(owners.Owner(), &scan);
  EXPECT_EQ(owners.Receiver(), &scanWindow) << "the frames go to the scan setup";
  // Only the owner on top may give the picture back, so the setup's early give-back fails and
  // changes nothing. Each give-back that succeeds uncovers the owner before it, along with that
  // owner's receiver.
  EXPECT_FALSE(owners.GiveBack(&setup)) << "the setup cannot give back what the scan setup has";
  EXPECT_EQ(owners.Depth(), 2);
  EXPECT_TRUE(owners.GiveBack(&scan));
  EXPECT_EQ(owners.Owner(), &setup);
  EXPECT_EQ(owners.Receiver(), nullptr) << "the setup shows no picture: nobody gets the frames";
  EXPECT_TRUE(owners.GiveBack(&setup));
  EXPECT_FALSE(owners.Lent());
  EXPECT_EQ(owners.Owner(), nullptr) << "the view's own again";
  EXPECT_FALSE(owners.GiveBack(&setup)) << "nothing left to give back";
}

}  // namespace
