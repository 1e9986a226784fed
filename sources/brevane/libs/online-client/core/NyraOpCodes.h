#pragma once
// The operation codes of the online client, each named once. A code names an operation while it
// waits in a queue and comes back to the caller with its completion; its family (code / 500)
// selects the thread-manager worker that runs it, which is also the service index of the
// operation's front-end. The locator's own service requests carry codes of their own (the
// configuration answer and one locate code per service); a queued address lookup completes with
// the locate code of its service.
//
// Names are the operations' names; where two objects offer an operation of one name, the local
// user profile's carry "Profile" and the config store's "ConfigStore" in front.
#include <cstdint>

namespace NyraOpCodes {

enum OpCode : std::int32_t {
  // The client itself (family 1).
  kInitialize = 501,
  kInitializeAndLoadServiceUrls = 502,
  kRefreshServiceUrls = 503,

  // Cloud storage (family 2).
  kSetData = 1001,
  kGetDataWithToken = 1002,
  kGetData = 1003,
  kDeleteData = 1004,
  kSetDataWithEtag = 1005,
  kGetDataWithEtag = 1006,
  kSetProfile = 1007,
  kGetProfile = 1008,
  kDeleteProfile = 1009,
  kSetProfileVisibilityOperation = 1010,
  kCreateMatcher = 1011,
  kGetMatches = 1012,
  kDeleteMatcher = 1013,
  kGetMatchers = 1014,
  kSetProfileVisibility = 1015,
  kSetProfileSelectorVisibility = 1016,
  kGetProfileVisibility = 1017,
  kGetProfiles = 1018,
  kGetProfilesByLocation = 1019,
  kPostProfileStats = 1020,

  // The local user profile (family 2). Its operations are the codes from kFirstProfileOp to
  // kLastProfileOp; the last one is kept free.
  kProfileInitialize = 1022,
  kProfileSetProfile = 1023,
  kProfileUpdateProfile = 1024,
  kProfileSetProfileField = 1025,
  kProfileSyncWithServer = 1026,
  kProfileDelete = 1027,
  kProfileRefresh = 1028,
  kProfileSetAge = 1029,
  kProfileSetGender = 1030,
  kProfileRefreshAge = 1031,
  kFirstProfileOp = kProfileInitialize,
  kLastProfileOp = 1032,

  // Leaderboards (family 4).
  kGetLeaderboardPage = 2001,
  kGetLeaderboardAroundEntry = 2002,
  kGetLeaderboardAroundMe = 2003,
  kClearLeaderboard = 2004,
  kGetLeaderboardFriends = 2005,
  kPostScoreForCredential = 2006,
  kPostScore = 2007,
  kDeleteMyScore = 2008,
  kGetLeaderboardByLocation = 2009,
  kGetLeaderboardBuckets = 2010,
  kDeleteEntry = 2011,

  // Authentication (family 5).
  kLogin = 2501,
  kAuthorize = 2502,
  kRequestAccessToken = 2503,
  kAuthorizeWithPassword = 2504,
  kGetCredentialsList = 2505,
  kGetMergeConflicts = 2506,
  kGetUserInfo = 2507,
  kAuthenticate = 2508,
  kRegisterDevice = 2509,
  kCreateAccount = 2511,
  kResetPassword = 2512,
  kAddCredential = 2513,
  kAddCredentialAndSwitch = 2514,
  kUnlinkCredential = 2515,
  kGetPermissions = 2516,
  kEncryptToken = 2517,
  kRefreshAccessToken = 2519,
  kCreateAlias = 2520,
  kObtainAlias = 2521,
  kFindAlias = 2522,
  kSetApproval = 2523,
  kChangePassword = 2525,
  kGetTransferCode = 2526,
  kLoginWithTransferCode = 2527,

  // The service locator (family 6): its operations, then the codes of its own service requests.
  kGetServerTime = 3001,
  kGetServiceUrl = 3002,
  kGetServiceUrlFromTable = 3003,
  kGetServiceUrls = 3005,  // the configuration answer (of one data centre, when named)
  kLocateAuth = 3006,
  kLocateStorage = 3007,
  kLocateMessage = 3008,
  kLocateFeeds = 3009,
  kLocateLeaderboard = 3010,
  kLocateSocial = 3011,
  kLocateAsset = 3012,
  kLocateMatchmaker = 3013,  // also "lobby"
  kLocateLottery = 3014,
  kLocateVoice = 3015,
  kLocateConfig = 3016,
  kLocateAlert = 3017,
  kLocateSchedule = 3018,
  kLocateTransaction = 3019,

  // Messaging (family 7).
  kRegisterEndpoint = 3501,
  kUnregisterEndpoint = 3502,
  kSendMessage = 3503,
  kSendMessageToCredentials = 3504,
  kRetrieveMessages = 3505,
  kGetMessage = 3506,
  kDeleteMessage = 3507,
  kDeleteMessages = 3508,
  kListSubscription = 3509,  // subscribes to a list, or unsubscribes
  kGetLists = 3510,
  kGetEndpoints = 3511,

  // Social (family 8).
  kAddConnection = 4001,
  kDeleteConnection = 4002,
  kGetConnection = 4003,
  kImportConnections = 4004,
  kImportAccount = 4005,
  kGetConnections = 4006,
  kGetRequests = 4007,
  kGetSentRequests = 4008,
  kCancelRequest = 4009,
  kAcceptRequest = 4010,
  kRejectRequest = 4011,
  kIgnoreRequest = 4012,
  kUpdateAccount = 4013,
  kGetAccount = 4014,
  kSetStatusLine = 4015,
  kCreateGroup = 4016,
  kUpdateGroup = 4017,
  kDeleteGroup = 4018,
  kGetGroup = 4019,
  kListGroups = 4020,
  kGetGroupMember = 4021,
  kJoinGroup = 4022,   // or, for a named member, adds that member
  kLeaveGroup = 4023,  // or, for a named member, removes that member
  kUpdateGroupMember = 4024,
  kGetGroupMembers = 4025,
  kCreateEvent = 4026,
  kUpdateEvent = 4027,
  kDeleteEvent = 4028,
  kGetEvent = 4029,
  kGetEvents = 4030,
  kSearchEvents = 4031,
  kSetEventTournament = 4032,
  kSetEventAwards = 4033,
  kDeleteEventAwards = 4034,
  kPostToWall = 4035,
  kGetWall = 4036,
  kGetFeed = 4037,
  kAddTrophy = 4038,
  kGetTrophies = 4039,
  kVoteWallActivity = 4040,
  kSendUrlRequest = 4041,
  kSetGroupField = 4042,
  kGetGroupField = 4043,
  kGroupObjectOperation = 4044,
  kAddEventParticipant = 4045,
  kGetMyEventAwards = 4046,
  kAwardEventParticipant = 4047,
  kCountConnections = 4048,
  kFindGroupsByMatchmakingScore = 4049,
  kFindGroupsByRecommendationScore = 4050,
  kFindGroupsByKeyword = 4051,

  // Assets (family 9).
  kGetAsset = 4501,
  kGetAssetRange = 4502,
  kUploadAsset = 4503,
  kGetAssetHash = 4504,
  kGetAssetSize = 4505,
  kCreateCoupons = 4506,
  kRedeemCoupon = 4507,
  kGetAssetUrl = 4508,
  kGetAssetETag = 4509,
  kDownloadAssetToFile = 4510,
  kGetCoupon = 4511,
  kGetAssetRule = 4512,

  // Configuration and the config store (family 13).
  kGetConfig = 6501,
  kDownloadConfig = 6502,
  kConfigStoreInitialize = 6503,
  kRefreshFromCachedConfig = 6504,
  kRefreshOfflineItemsFromCache = 6505,

  // Global device id (family 16).
  kAssignGlobalId = 8001,
  kUpdateDeviceId = 8002,
  kGetDeviceId = 8003,
  kGetGlobalId = 8004,

  // Data centres (family 18): the list, and the selection's two notices.
  kGetDataCenters = 9001,
  kChooseDataCenter = 9003,   // the list needs the caller's choice
  kDataCenterChanged = 9004,  // a change message switched or reset the stored choice

  // A job: work without an operation, run on a thread of the thread manager.
  kJob = 10000,
};

// The operation families (code / 500) that hold operations.
enum Family : std::int32_t {
  kClientFamily = 1,
  kStorageFamily = 2,
  kLeaderboardFamily = 4,
  kAuthFamily = 5,
  kLocatorFamily = 6,
  kMessagingFamily = 7,
  kSocialFamily = 8,
  kAssetFamily = 9,
  kConfigFamily = 13,
  kGlobalIdFamily = 16,
  kDataCenterFamily = 18,
  kJobFamily = 20,
};

}  // namespace NyraOpCodes
