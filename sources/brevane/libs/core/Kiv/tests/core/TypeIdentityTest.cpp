#include <gtest/gtest.h>

#include <cstring>

#include "core/TypeIdentity.h"

namespace {

class Root {
  DECLARE_ROOT_TYPE_IDENTITY(Root, "Root")
 public:
  virtual ~Root() = default;
  int root_field = 1;
};

class Client {  // a further base at a fixed position
  DECLARE_ROOT_TYPE_IDENTITY(Client, "Client")
 public:
  virtual ~Client() = default;
  int client_field = 2;
};

class VBase {  // the virtual base
  DECLARE_ROOT_TYPE_IDENTITY(VBase, "VBase")
 public:
  virtual ~VBase() = default;
  int v_field = 3;
};

class Middle : public Root, public virtual VBase {
  DECLARE_TYPE_IDENTITY(Middle, "Middle", Root, VBase)
};

class Leaf : public Middle, public Client {
  DECLARE_TYPE_IDENTITY(Leaf, "Leaf", Middle, Client)
 public:
  int leaf_field = 4;
};

class Unrelated {
  DECLARE_ROOT_TYPE_IDENTITY(Unrelated, "Unrelated")
 public:
  virtual ~Unrelated() = default;
};

class Inherits : public Leaf {};  // no statement: answers as Leaf

// A base reached twice: VBase through two virtual paths (one shared part), Root through two plain
// paths (two parts).
class OtherV : public virtual VBase {
  DECLARE_TYPE_IDENTITY(OtherV, "OtherV", VBase)
};
class Diamond : public Middle, public OtherV {
  DECLARE_TYPE_IDENTITY(Diamond, "Diamond", Middle, OtherV)
};
class LeftRoot : public Root {
  DECLARE_TYPE_IDENTITY(LeftRoot, "LeftRoot", Root)
};
class RightRoot : public Root {
  DECLARE_TYPE_IDENTITY(RightRoot, "RightRoot", Root)
};
class TwoRoots : public LeftRoot, public RightRoot {
  DECLARE_TYPE_IDENTITY(TwoRoots, "TwoRoots", LeftRoot, RightRoot)
};

}  // namespace

TEST(TypeIdentity, AnswersAllFourOperations) {
  Leaf leaf;
  Root* as_root = &leaf;
  EXPECT_STREQ(as_root->GetTypeName(), "Leaf");
  EXPECT_EQ(as_root->GetTypeId(), Leaf::StaticTypeId());
  for (kiv::TypeId id : {Leaf::StaticTypeId(), Middle::StaticTypeId(), Root::StaticTypeId(), Client::StaticTypeId(),
                         VBase::StaticTypeId()})
    EXPECT_TRUE(as_root->IsKindOf(id));
  EXPECT_FALSE(as_root->IsKindOf(Unrelated::StaticTypeId()));
  EXPECT_FALSE(as_root->IsKindOf(nullptr));
  EXPECT_EQ(as_root->Cast(Unrelated::StaticTypeId()), nullptr);
  EXPECT_NE(Root::StaticTypeId(), Client::StaticTypeId());
}

TEST(TypeIdentity, CastDisplacesToBaseParts) {
  Leaf leaf;
  Client* as_client = &leaf;
  VBase* as_v = &leaf;
  ASSERT_NE(static_cast<void*>(as_client), static_cast<void*>(&leaf));  // a real displacement
  ASSERT_NE(static_cast<void*>(as_v), static_cast<void*>(&leaf));
  // Through every base pointer the object answers for itself.
  for (void* through :
       {static_cast<void*>(as_client->Cast(Leaf::StaticTypeId())), static_cast<void*>(as_v->Cast(Leaf::StaticTypeId())),
        static_cast<void*>(static_cast<Root*>(&leaf)->Cast(Leaf::StaticTypeId()))})
    EXPECT_EQ(through, static_cast<void*>(&leaf));
  EXPECT_EQ(as_client->Cast(Client::StaticTypeId()), static_cast<void*>(as_client));
  EXPECT_EQ(static_cast<Root*>(&leaf)->Cast(VBase::StaticTypeId()), static_cast<void*>(as_v));
  EXPECT_STREQ(as_client->GetTypeName(), "Leaf");
  EXPECT_STREQ(as_v->GetTypeName(), "Leaf");
  auto* client = kiv::Cast<Client>(static_cast<Root*>(&leaf));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->client_field, 2);
  auto* v = kiv::Cast<VBase>(as_client);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->v_field, 3);
  EXPECT_EQ(kiv::Cast<Leaf>(as_v)->leaf_field, 4);
}

TEST(TypeIdentity, NullAndUndeclaredSubclass) {
  Root* none = nullptr;
  EXPECT_FALSE(kiv::IsKindOf<Root>(none));
  EXPECT_EQ(kiv::Cast<Root>(none), nullptr);
  Inherits object;
  EXPECT_STREQ(object.GetTypeName(), "Leaf");
  EXPECT_EQ(object.GetTypeId(), Leaf::StaticTypeId());
  Middle middle;
  EXPECT_FALSE(middle.IsKindOf(Leaf::StaticTypeId()));
  EXPECT_FALSE(middle.IsKindOf(Client::StaticTypeId()));
  EXPECT_EQ(kiv::Cast<Client>(static_cast<Root*>(&middle)), nullptr);
}

TEST(TypeIdentity, BaseReachedTwice) {
  // Through two virtual paths there is one VBase part: every path and every pointer finds it.
  Diamond diamond;
  VBase* shared = static_cast<VBase*>(&diamond);
  Middle* as_middle = &diamond;
  OtherV* as_other = &diamond;
  for (void* found : {diamond.Cast(VBase::StaticTypeId()), as_middle->Cast(VBase::StaticTypeId()),
                      as_other->Cast(VBase::StaticTypeId()), shared->Cast(VBase::StaticTypeId())})
    EXPECT_EQ(found, static_cast<void*>(shared));
  EXPECT_EQ(shared->Cast(Diamond::StaticTypeId()), static_cast<void*>(&diamond));
  EXPECT_EQ(shared->Cast(OtherV::StaticTypeId()), static_cast<void*>(as_other));
  EXPECT_TRUE(shared->IsKindOf(Middle::StaticTypeId()));
  EXPECT_STREQ(shared->GetTypeName(), "Diamond");

  // Through two plain paths there are two Root parts: the search takes the bases in the order the
  // statement names them, so Root means the part under LeftRoot, from either side.
  TwoRoots two;
  Root* left_root = static_cast<LeftRoot*>(&two);
  Root* right_root = static_cast<RightRoot*>(&two);
  ASSERT_NE(static_cast<void*>(left_root), static_cast<void*>(right_root));
  EXPECT_EQ(two.Cast(Root::StaticTypeId()), static_cast<void*>(left_root));
  EXPECT_EQ(right_root->Cast(Root::StaticTypeId()), static_cast<void*>(left_root));
  EXPECT_EQ(kiv::Cast<Root>(static_cast<RightRoot*>(&two)), left_root);
  // Each part still answers for the whole object and reaches the other side by name.
  for (Root* part : {left_root, right_root}) {
    EXPECT_STREQ(part->GetTypeName(), "TwoRoots");
    EXPECT_EQ(part->GetTypeId(), TwoRoots::StaticTypeId());
    EXPECT_EQ(part->Cast(TwoRoots::StaticTypeId()), static_cast<void*>(&two));
    EXPECT_EQ(part->Cast(RightRoot::StaticTypeId()), static_cast<void*>(static_cast<RightRoot*>(&two)));
    EXPECT_TRUE(part->IsKindOf(LeftRoot::StaticTypeId()));
  }
}
