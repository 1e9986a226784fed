#include <gtest/gtest.h>

#include <cstring>

#include "core/TypeIdentity.h"

namespace {

class Root {
  DECLARE_ROOT_TYPE_IDENTITY(Root, "Root")
 public:
  virtual ~Root() = default;
  int rootField = 1;
};

class Client {  // a further base at a fixed position
  DECLARE_ROOT_TYPE_IDENTITY(Client, "Client")
 public:
  virtual ~Client() = default;
  int clientField = 2;
};

class VBase {  // the virtual base
  DECLARE_ROOT_TYPE_IDENTITY(VBase, "VBase")
 public:
  virtual ~VBase() = default;
  int vField = 3;
};

class Middle : public Root, public virtual VBase {
  DECLARE_TYPE_IDENTITY(Middle, "Middle", Root, VBase)
};

class Leaf : public Middle, public Client {
  DECLARE_TYPE_IDENTITY(Leaf, "Leaf", Middle, Client)
 public:
  int leafField = 4;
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
  Root* asRoot = &leaf;
  EXPECT_STREQ(asRoot->GetTypeName(), "Leaf");
  EXPECT_EQ(asRoot->GetTypeId(), Leaf::StaticTypeId());
  for (kiv::TypeId id : {Leaf::StaticTypeId(), Middle::StaticTypeId(), Root::StaticTypeId(), Client::StaticTypeId(),
                         VBase::StaticTypeId()})
    EXPECT_TRUE(asRoot->IsKindOf(id));
  EXPECT_FALSE(asRoot->IsKindOf(Unrelated::StaticTypeId()));
  EXPECT_FALSE(asRoot->IsKindOf(nullptr));
  EXPECT_EQ(asRoot->Cast(Unrelated::StaticTypeId()), nullptr);
  EXPECT_NE(Root::StaticTypeId(), Client::StaticTypeId());
}

TEST(TypeIdentity, CastDisplacesToBaseParts) {
  Leaf leaf;
  Client* asClient = &leaf;
  VBase* asV = &leaf;
  ASSERT_NE(static_cast<void*>(asClient), static_cast<void*>(&leaf));  // a real displacement
  ASSERT_NE(static_cast<void*>(asV), static_cast<void*>(&leaf));
  // Through every base pointer the object answers for itself.
  for (void* through :
       {static_cast<void*>(asClient->Cast(Leaf::StaticTypeId())), static_cast<void*>(asV->Cast(Leaf::StaticTypeId())),
        static_cast<void*>(static_cast<Root*>(&leaf)->Cast(Leaf::StaticTypeId()))})
    EXPECT_EQ(through, static_cast<void*>(&leaf));
  EXPECT_EQ(asClient->Cast(Client::StaticTypeId()), static_cast<void*>(asClient));
  EXPECT_EQ(static_cast<Root*>(&leaf)->Cast(VBase::StaticTypeId()), static_cast<void*>(asV));
  EXPECT_STREQ(asClient->GetTypeName(), "Leaf");
  EXPECT_STREQ(asV->GetTypeName(), "Leaf");
  auto* client = kiv::Cast<Client>(static_cast<Root*>(&leaf));
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(client->clientField, 2);
  auto* v = kiv::Cast<VBase>(asClient);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->vField, 3);
  EXPECT_EQ(kiv::Cast<Leaf>(asV)->leafField, 4);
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
  Middle* asMiddle = &diamond;
  OtherV* asOther = &diamond;
  for (void* found : {diamond.Cast(VBase::StaticTypeId()), asMiddle->Cast(VBase::StaticTypeId()),
                      asOther->Cast(VBase::StaticTypeId()), shared->Cast(VBase::StaticTypeId())})
    EXPECT_EQ(found, static_cast<void*>(shared));
  EXPECT_EQ(shared->Cast(Diamond::StaticTypeId()), static_cast<void*>(&diamond));
  EXPECT_EQ(shared->Cast(OtherV::StaticTypeId()), static_cast<void*>(asOther));
  EXPECT_TRUE(shared->IsKindOf(Middle::StaticTypeId()));
  EXPECT_STREQ(shared->GetTypeName(), "Diamond");

  // Through two plain paths there are two Root parts: the search takes the bases in the order the
  // statement names them, so Root means the part under LeftRoot, from either side.
  TwoRoots two;
  Root* leftRoot = static_cast<LeftRoot*>(&two);
  Root* rightRoot = static_cast<RightRoot*>(&two);
  ASSERT_NE(static_cast<void*>(leftRoot), static_cast<void*>(rightRoot));
  EXPECT_EQ(two.Cast(Root::StaticTypeId()), static_cast<void*>(leftRoot));
  EXPECT_EQ(rightRoot->Cast(Root::StaticTypeId()), static_cast<void*>(leftRoot));
  EXPECT_EQ(kiv::Cast<Root>(static_cast<RightRoot*>(&two)), leftRoot);
  // Each part still answers for the whole object and reaches the other side by name.
  for (Root* part : {leftRoot, rightRoot}) {
    EXPECT_STREQ(part->GetTypeName(), "TwoRoots");
    EXPECT_EQ(part->GetTypeId(), TwoRoots::StaticTypeId());
    EXPECT_EQ(part->Cast(TwoRoots::StaticTypeId()), static_cast<void*>(&two));
    EXPECT_EQ(part->Cast(RightRoot::StaticTypeId()), static_cast<void*>(static_cast<RightRoot*>(&two)));
    EXPECT_TRUE(part->IsKindOf(LeftRoot::StaticTypeId()));
  }
}
