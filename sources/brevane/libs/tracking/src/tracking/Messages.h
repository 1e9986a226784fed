#pragma once
// The tracking SDK's log texts, defined once for all its parts. Each begins with its module's prefix
// in square brackets; a fault carries "(!) " after it. Where a text ends in ": " or "# " the caller
// appends one value; several values are joined with " # ". Texts followed by a secret (an access
// token) go through VTOTv3::LogSecret, which writes the secret masked.
//
// Also the SDK's placeholder texts for values that are not available.

namespace vtotv3 {

// Placeholders.
inline constexpr char kEmptyText[] = "";
inline constexpr char kZeroMacAddress[] = "00:00:00:00:00:00";
inline constexpr char kZeroAccountId[] = "000000000000";
inline constexpr char kZeroUuid[] = "00000000-0000-0000-0000-000000000000";
inline constexpr char kUndefined[] = "Undefined";
// The tracking service's beta endpoint, the service host until the online client names one.
inline constexpr char kDefaultServiceHost[] = "trs-beta.vantorel.net";

namespace msg {

// [Utils]
inline constexpr char kUtilsFailedToAcquireZLibBufferMemory[] = "[Utils]: Failed to acquire ZLib buffer memory!";
inline constexpr char kUtilsExceptionThrownOnZLibStreamOf[] = "[Utils]: Exception thrown on ZLib stream, of type: ";
inline constexpr char kUtilsEmptyContentPassedToBeZipped[] = "[Utils]: Empty content passed to be zipped!";
inline constexpr char kUtilsNoDataPresentInZippedVector[] = "[Utils]: No data present in zipped vector!";
inline constexpr char kUtilsUTF8ToUTF16ConversionFailed[] = "[Utils]: UTF8 to UTF16 conversion failed!";
inline constexpr char kUtilsUTF16ToUTF8ConversionFailed[] = "[Utils]: UTF16 to UTF8 conversion failed!";

// [Fs]
inline constexpr char kFsFreeSpaceDetectionFailedStatvfsFailed[] =
    "[Fs]: Free space detection failed - statvfs failed with error code: ";

// [Manager]
inline constexpr char kManagerGetInstanceMethodShouldNotBeCalled[] =
    "[Manager]: GetInstance method should not be called because the instance was not previously created using "
    "CreateSingleInstance";
inline constexpr char kManagerSeparator[] = "[Manager]: -------------------";
inline constexpr char kManagerUsingInMBFreeSpace[] = "[Manager]: Using (in MB) free space: ";
inline constexpr char kManagerUsingSerializer[] = "[Manager]: Using serializer: ";
inline constexpr char kManagerUsingTimerOfType[] = "[Manager]: Using timer of type: ";
inline constexpr char kManagerUsingGameVgi[] = "[Manager]: Using game vgi: ";
inline constexpr char kManagerUsingGameVersion[] = "[Manager]: Using game version: ";
inline constexpr char kManagerUsingClientId[] = "[Manager]: Using client_id: ";
inline constexpr char kManagerUsingCountOfNetworkWorkers[] = "[Manager]: Using (count of) network workers: ";
inline constexpr char kManagerUsingDependency[] = "[Manager]: Using dependency: ";
inline constexpr char kManagerUsingDeviceMac[] = "[Manager]: Using device mac: ";
inline constexpr char kManagerUsingDevice[] = "[Manager]: Using device: ";
inline constexpr char kManagerUsingPlatform[] = "[Manager]: Using platform: ";
inline constexpr char kManagerUsingFirmware[] = "[Manager]: Using firmware: ";
inline constexpr char kManagerUsingRevision[] = "[Manager]: Using revision: ";
inline constexpr char kManagerUsingDeviceIdentifierForAdvertisingIDFA[] =
    "[Manager]: Using device identifier for advertising (IDFA): ";
inline constexpr char kManagerUsingDeviceIdentifierForVendorIDFV[] =
    "[Manager]: Using device identifier for vendor (IDFV): ";
inline constexpr char kManagerUsingHDDeviceIdentifierForVendor[] =
    "[Manager]: Using HD device identifier for vendor (HDIDFV): ";
inline constexpr char kManagerUsingXPLCode[] = "[Manager]: Using XPL Code: ";
inline constexpr char kManagerUsingInjectedXPLCode[] = "[Manager]: Using Injected XPL Code: ";
inline constexpr char kManagerUsingDownloadCode[] = "[Manager]: Using Download Code: ";
inline constexpr char kManagerUsingNetworkReactor[] = "[Manager]: Using network reactor: ";
inline constexpr char kManagerUsingThreadsFrom[] = "[Manager]: Using threads from: ";
inline constexpr char kManagerUsingDataDirectory[] = "[Manager]: Using data directory: ";
inline constexpr char kManagerUsingTRSEncryption[] = "[Manager]: Using TRS encryption: ";
inline constexpr char kManagerSessionIdentifierSesId[] = "[Manager]: Session identifier (ses_id): ";
inline constexpr char kManagerUsingTRSVersion[] = "[Manager]: Using TRS version: ";
inline constexpr char kManagerUsingProtocol[] = "[Manager]: Using protocol: ";
inline constexpr char kManagerUsingQADEBUGTxt[] = "[Manager]: Using QADEBUG.txt: ";
inline constexpr char kManagerUpdatedCachedHbrAccessToken[] = "[Manager]: Updated cached Hbr access token !";
inline constexpr char kManagerPushingBackEventBecauseOfTemporary[] =
    "[Manager]: Pushing back event because of temporary Hbr access token # event uuid: ";
// Followed by an access token: through VTOTv3::LogSecret.
inline constexpr char kManagerGeneratedTemporaryHbrAccessToken[] = "[Manager]: Generated temporary Hbr access token: ";
// Followed by an access token: through VTOTv3::LogSecret.
inline constexpr char kManagerLinkedTemporaryHbrAccessToken[] = "[Manager]: Linked temporary Hbr access token: ";
// Followed by an access token: through VTOTv3::LogSecret.
inline constexpr char kManagerReplacingTemporaryHbrAccessToken[] = "[Manager]: Replacing temporary Hbr access token: ";
inline constexpr char kManagerUserBannedInHarborClearedHbrAccess[] =
    "[Manager]: User banned in Harbor, cleared Hbr access token !";
inline constexpr char kManagerHbrAccessTokenLinkingInitiatedCleared[] =
    "[Manager]: Hbr access token linking initiated, cleared cache!";
inline constexpr char kManagerDetectedPreviousAndCurrentMonotonicTime[] =
    "[Manager]: Detected previous and current monotonic time: ";
inline constexpr char kManagerStartASIOWorkerThread[] = "[Manager]: Start ASIO worker thread: ";
inline constexpr char kManagerEventsDescriptorCouldNotBeAquired[] =
    "[Manager]: (!) Events descriptor could not be aquired! Game provided invalid EventsJson parameter!";
inline constexpr char kManagerNoPreviousV2MarkersFound[] = "[Manager]: No previous (v2) markers found!";
inline constexpr char kManagerRecoveredPreviousV2TokenAs[] = "[Manager]: Recovered previous (v2) token as: ";
inline constexpr char kManagerFailedToReadDataDirectoryContents[] =
    "[Manager]: (!) Failed to read data directory contents, to pushback events from crash!";
inline constexpr char kManagerTooEarlyForTrackingInvokeOnResume[] =
    "[Manager]: (!) Too early for tracking. Invoke [OnResume] as early as possible. Ignored event type: ";
inline constexpr char kManagerEventAddedBetweenOnPauseAndOnResume[] =
    "[Manager]: (!) Event added between OnPause and OnResume, VTOT auto parameters may be invalid.";
inline constexpr char kManagerTooEarlyForTrackingEventAdded[] =
    "[Manager]: (!) Too early for tracking. Event added before [OnLaunch]. Ignored event type: ";
inline constexpr char kManagerGameAddedAnEventTypeWhich[] =
    "[Manager]: Game added an event type which may be added in game pause. Event Type: ";
inline constexpr char kManagerEventWithNoFatParameterProcessed[] =
    "[Manager]: Event with no 'fat' parameter processed. Event uuid: ";
inline constexpr char kManagerOlderFormatOfHbrAccessToken[] =
    "[Manager]: Older format of hbr_access_token parameter found in backup path! 'fat' on events will be set to N/A";
inline constexpr char kManagerTooManyParametersForEventType[] = "[Manager]: (!) Too many parameters for event type: ";
inline constexpr char kManagerParameterWithControlCharactersForEvent[] =
    "[Manager]: (!) Parameter with control characters for event type: ";
inline constexpr char kManagerTooFewParametersForEventType[] = "[Manager]: (!) Too few parameters for event type: ";
inline constexpr char kManagerIgnoredDataBufferedEvent[] = "[Manager]: Ignored Data Buffered event";
inline constexpr char kManagerCannotFindInDescriptorEventsJson[] =
    "[Manager]: (!) Cannot find in descriptor (events.json), event type: ";
inline constexpr char kManagerApplicationWasPaused[] = "[Manager]: (!) Application was paused!";
inline constexpr char kManagerApplicationWasResumed[] = "[Manager]: (!) Application was resumed!";
inline constexpr char kManagerSessionIdentifierWasResetDueTo[] =
    "[Manager]: (!) Session identifier was reset due to broken file!";
inline constexpr char kManagerTokenWasResetDueToBroken[] = "[Manager]: (!) Token was reset due to broken file!";
inline constexpr char kManagerDeviceIdentifiersWereResetDueTo[] =
    "[Manager]: (!) Device (identifiers) were reset due to broken file!";
inline constexpr char kManagerEntireTimeInGameFlagHas[] =
    "[Manager]: (!) Entire time in game flag has been reset due to broken file!";
inline constexpr char kManagerInstallInfoWasResetDueTo[] = "[Manager]: (!) Install info was reset due to broken file!";
inline constexpr char kManagerSessionCannotBeWrittenToFile[] = "[Manager]: (!) Session cannot be written to file!";
inline constexpr char kManagerTokenCannotBeWrittenToFile[] = "[Manager]: (!) Token cannot be written to file!";
inline constexpr char kManagerInstallInfoCannotBeWrittenTo[] = "[Manager]: (!) Install info cannot be written to file!";
inline constexpr char kManagerDeviceIdentifiersCannotBeWrittenTo[] =
    "[Manager]: (!) Device (identifiers) cannot be written to file!";
inline constexpr char kManagerEntireTimeInGameFlagCannot[] =
    "[Manager]: (!) Entire time in game flag cannot be written to file!";
inline constexpr char kManagerCannotWriteToEventsFileOf[] =
    "[Manager]: (!) Cannot write to events file of type: Priority!";
inline constexpr char kManagerCannotWriteToEventsFileOfType[] =
    "[Manager]: (!) Cannot write to events file of type: Streamed!";
inline constexpr char kManagerCannotWriteToEventsFileOfTypeBatching[] =
    "[Manager]: (!) Cannot write to events file of type: Batching!";
inline constexpr char kManagerCannotWriteToEventsFileOfTypePointcut[] =
    "[Manager]: (!) Cannot write to events file of type: Pointcut Priority!";
inline constexpr char kManagerCannotWriteToEventsFileOfTypePointcutBatching[] =
    "[Manager]: (!) Cannot write to events file of type: Pointcut Batching!";
inline constexpr char kManagerCannotWriteToEventsFileOfTypePointcutStreamed[] =
    "[Manager]: (!) Cannot write to events file of type: Pointcut Streamed!";
inline constexpr char kManagerEventsCannotBeStoredLackOf[] =
    "[Manager]: Events cannot be stored, lack of space or device issues!";
inline constexpr char kManagerDetectedDuplicationOfEvent[] = "[Manager]: (!) Detected duplication of event: ";
inline constexpr char kManagerDetectedSpamWithEventOfType[] = "[Manager]: (!) Detected spam with event of type: ";
inline constexpr char kManagerFailedToAquireLockOnGametime[] = "[Manager]: (!) Failed to aquire lock on gametime!";
inline constexpr char kManagerInvalidEventDetectedInPackageBefore[] =
    "[Manager]: (!) Invalid event detected in package before sending over the network!";
inline constexpr char kManagerInvalidEventAddedToVTOT[] = "[Manager]: (!) Invalid event added to VTOT!";
inline constexpr char kManagerInvalidEventDetectedFromUNSENT[] = "[Manager]: (!) Invalid event detected from UNSENT!";
inline constexpr char kManagerInvalidEventDetectedFromCRASH[] = "[Manager]: (!) Invalid event detected from CRASH!";
inline constexpr char kManagerInvalidEventDetectedFromPUSHBACK[] =
    "[Manager]: (!) Invalid event detected from PUSHBACK!";
inline constexpr char kManagerInvalidEventDetectedFromASYNCHTTPCLIENTPUSHBACK[] =
    "[Manager]: (!) Invalid event detected from ASYNCHTTPCLIENT_PUSHBACK!";
inline constexpr char kManagerInvalidPackageDetected[] = "[Manager]: (!) Invalid package detected !";
inline constexpr char kManagerSendingIsolatedInvalidPackageOverThe[] =
    "[Manager]: (!) Sending isolated invalid package over the network!";
inline constexpr char kManagerCannotReadCachedHbrAccessToken[] =
    "[Manager]: (!) Cannot read cached Hbr access token from device!";
inline constexpr char kManagerCannotCacheHbrAccessTokenOn[] = "[Manager]: (!) Cannot cache Hbr access token on device!";
inline constexpr char kManagerCannotReadTemporaryHbrAccessToken[] =
    "[Manager]: (!) Cannot read temporary Hbr access token from device !";
inline constexpr char kManagerCannotWriteTemporaryHbrAccessToken[] =
    "[Manager]: (!) Cannot write temporary Hbr access token on device !";
inline constexpr char kManagerCannotReadLinkedHbrAccessToken[] =
    "[Manager]: (!) Cannot read linked Hbr access token from device !";
inline constexpr char kManagerCannotWriteLinkedHbrAccessToken[] =
    "[Manager]: (!) Cannot write linked Hbr access token on device !";
inline constexpr char kManagerDuplicateLinkedHbrAccessTokenHbrIdMay[] =
    "[Manager]: (!) Duplicate linked HbrAccessToken (hbr_id may be invalid) !";
inline constexpr char kManagerNoHbrAccessTokenOnEventWithUuid[] =
    "[Manager]: (!) No HbrAccessToken on event with uuid: ";
inline constexpr char kManagerUnableToRetrieveAHbrAccessToken[] =
    "[Manager]: (!) Unable to retrieve a HbrAccessToken !";
// Followed by an access token: through VTOTv3::LogSecret.
inline constexpr char kManagerCannotDetermineHbrAccessToken[] = "[Manager]: Cannot determine HbrAccessToken: ";
inline constexpr char kManagerUnableToParseHbrAccessToken[] = "[Manager]: Unable to parse HbrAccessToken !";
inline constexpr char kManagerGeneratedEventToBeRejectedUUID[] = "[Manager]: Generated event to be rejected. UUID: ";
inline constexpr char kManagerNotEnoughSpaceOnDevice[] = "[Manager]: (!) Not enough space on device!";
inline constexpr char kManagerNyraHbrAccessTokenRequestInvalid[] =
    "[Manager]: (!) Nyra hbr_access_token request : invalid response type, expected string, got: ";
inline constexpr char kManagerOverwhelmedNetworkNoTimersWillFire[] =
    "[Manager]: Overwhelmed network, no timers will fire!";
inline constexpr char kManagerOverwhelmedNetworkOneClientHasFinished[] =
    "[Manager]: Overwhelmed network, one client has finished, enabling timers!";
inline constexpr char kManagerTimerHasFiredButIsBlocked[] = "[Manager]: Timer has fired but is blocked at: ";
inline constexpr char kManagerTimerHasFiredForNetwork[] = "[Manager]: Timer has fired for network!";
inline constexpr char kManagerTimerHasNotFiredForNetwork[] = "[Manager]: Timer has not fired for network!";
inline constexpr char kManagerTimerHasFiredForBuffer[] = "[Manager]: Timer has fired for buffer!";
inline constexpr char kManagerTimerHasFiredForResyncWith[] = "[Manager]: Timer has fired for resync with Nyra!";
inline constexpr char kManagerTimerFiresForConnectivityCheckAt[] =
    "[Manager]: Timer fires for connectivity check at second: ";
inline constexpr char kManagerIntervalOfSendingEventsIs[] = "[Manager]: Interval of sending events is: ";
inline constexpr char kManagerFirstTimerEntersRecoveryMode[] = "[Manager]: First timer enters recovery mode!";
inline constexpr char kManagerOutOfMemoryOn[] = "[Manager]: (!) Out of memory! On: ";
inline constexpr char kManagerDetectedHasConnectivity[] = "[Manager]: Detected has connectivity: ";
inline constexpr char kManagerDetectedNetworkIsNotOverwhelmed[] = "[Manager]: Detected network is not overwhelmed: ";
inline constexpr char kManagerDetectedTRSWasRetrievedFromNyra[] =
    "[Manager]: Detected TRS was retrieved from Nyra library: ";
inline constexpr char kManagerDetectedNotCurrentlyRecovering[] = "[Manager]: Detected not currently recovering: ";
inline constexpr char kManagerDetectedTimerForRecoveryNotYet[] =
    "[Manager]: Detected timer for recovery not yet fired: ";
inline constexpr char kManagerAUTHasPausedProperly[] = "[Manager]: --- AUT has paused properly! ---";
inline constexpr char kManagerAUTHasResumedProperly[] = "[Manager]: --- AUT has resumed properly! ---";
inline constexpr char kManagerAUTHasPausedButNotPreviously[] =
    "[Manager]: --- AUT has paused but not previously resumed! Application implementation bug! ---";
inline constexpr char kManagerAUTHasResumedButNotPreviously[] =
    "[Manager]: --- AUT has resumed but not previously paused! Application implementation bug! ---";
inline constexpr char kManagerAUTHasResumedButNotPreviouslyLaunched[] =
    "[Manager]: --- AUT has resumed but not previously launched! Application implementation bug! ---";
inline constexpr char kManagerAUTHasLaunchedProperly[] = "[Manager]: --- AUT has launched properly! ---";
inline constexpr char kManagerAUTHasCalledOnLaunchButWas[] =
    "[Manager]: --- AUT has called OnLaunch but was previously launched! Application implementation bug! ---";
inline constexpr char kManagerTimerProperlyAcquiredLOCKOnNetwork[] =
    "[Manager]: Timer properly acquired LOCK on network!";
inline constexpr char kManagerTimerFailedToProperlyAcquireLOCK[] =
    "[Manager]: Timer failed to properly acquire LOCK on network!";
inline constexpr char kManagerBinaryKeyWasNotFoundIn[] = "[Manager]: Binary: Key was not found in stream!";
inline constexpr char kManagerBinaryCountOfMapTagNot[] = "[Manager]: Binary: Count (of map) tag not found in stream!";
inline constexpr char kManagerBinaryMapTagNotFoundIn[] = "[Manager]: Binary: Map tag not found in stream!";
inline constexpr char kManagerBinaryEventTagNotFoundIn[] = "[Manager]: Binary: Event tag not found in stream!";
inline constexpr char kManagerFailedToStoreApplicationUninstallPersistent[] =
    "[Manager]: (!) Failed to store application uninstall persistent key";
inline constexpr char kManagerFailedToSetIdentifierPersistentAt[] =
    "[Manager]: (!) Failed to set identifier persistent at uninstall with key # value: ";
inline constexpr char kManagerTRSDelayOfSendingEventsHas[] = "[Manager]: TRS delay of sending events has ended";
inline constexpr char kManagerSendingOfEventsIsBlockedBy[] = "[Manager]: Sending of events is blocked by TRS delay!";
inline constexpr char kManagerSendingOfEventsIsBlocked[] = "[Manager]: Sending of events is blocked!";
inline constexpr char kManagerTRSHasDelayedSendingFor[] = "[Manager]: TRS has delayed sending for: ";

// [Recover]
inline constexpr char kRecoverPushingBackFromLEFTOVERUUID[] = "[Recover]: Pushing back from: LEFTOVER. UUID: ";
inline constexpr char kRecoverPushingBackFromRESUMEUUID[] = "[Recover]: Pushing back from: RESUME. UUID: ";
inline constexpr char kRecoverPushingBackFromCLIENTUUID[] = "[Recover]: Pushing back from: CLIENT. UUID: ";
inline constexpr char kRecoverPushingBackFromCRASHUUID[] = "[Recover]: Pushing back from: CRASH. UUID: ";
inline constexpr char kRecoverPushingBackFromINVALIDPACKAGEUUID[] =
    "[Recover]: Pushing back from: INVALID PACKAGE. UUID: ";

// [DomraConfigManager]
inline constexpr char kDomraDeactivatedEventAddedEventType[] =
    "[DomraConfigManager]: Deactivated event added! Event type: ";
inline constexpr char kDomraReceivedUpdatedJsonConfigFromDomra[] =
    "[DomraConfigManager]: Received updated json config from Domra config !";
inline constexpr char kDomraCorruptJsonConfigReceived[] = "[DomraConfigManager]: (!) Corrupt json config received!";
inline constexpr char kDomraDeactivatedEventsListUpdatedEventsTypes[] =
    "[DomraConfigManager]: Deactivated events list updated. Events types deactivated: ";
inline constexpr char kDomraFailedToParseDeactivatedEventsList[] =
    "[DomraConfigManager]: (!) Failed to parse deactivated events list. Json Content: ";
inline constexpr char kDomraFailedToParseNetworkSendInterval[] =
    "[DomraConfigManager]: (!) Failed to parse network_send_interval value. Json Content: ";
inline constexpr char kDomraFailedToParseNetworkPackagesLimit[] =
    "[DomraConfigManager]: (!) Failed to parse network_packages_limit value. Json Content: ";
inline constexpr char kDomraFailedToParseMaxEventsOf[] =
    "[DomraConfigManager]: (!) Failed to parse max_events_of_one_type value. Json Content: ";
inline constexpr char kDomraValueNetworkSendIntervalUpdatedNew[] =
    "[DomraConfigManager]: Value network_send_interval updated. New value: ";
inline constexpr char kDomraValueNetworkPackagesLimitUpdatedNew[] =
    "[DomraConfigManager]: Value network_packages_limit updated. New value: ";
inline constexpr char kDomraValueMaxEventsOfOneType[] =
    "[DomraConfigManager]: Value max_events_of_one_type updated. New value: ";
inline constexpr char kDomraCannotReadDomraTrackingConfigDocument[] =
    "[DomraConfigManager]: (!) Cannot read domra tracking config document due to broken file!";
inline constexpr char kDomraCannotWriteDomraTrackingConfigTo[] =
    "[DomraConfigManager]: (!) Cannot write domra tracking config to file!";

// [Deserializer]
inline constexpr char kDeserializerCannotParsePreSerializedZLibData[] =
    "[Deserializer]: (!) Cannot parse pre-serialized ZLib data!";

// [Event]
inline constexpr char kEventDeserializedContent[] = "[Event]: Deserialized content: ";

// [Network]
inline constexpr char kNetworkReceivedInvalidHTTPResponseFromServer[] =
    "[Network]: (!) Received invalid HTTP response from server!";
inline constexpr char kNetworkReceivedNon200HTTPStatusCode[] =
    "[Network]: (!) Received non-200 HTTP status code! Code was: ";
inline constexpr char kNetworkReceivedNon200TRSStatusCode[] =
    "[Network]: (!) Received non-200 TRS status code! Code was: ";
inline constexpr char kNetworkReceivedUnknownStatusCodeCodeWas[] =
    "[Network]: (!) Received unknown status code! Code was: ";
inline constexpr char kNetworkReceivedNonNumericHTTPStatusCode[] =
    "[Network]: (!) Received non-numeric HTTP status code! Code was:";
inline constexpr char kNetworkProperlySentWithSHA1AndReply[] =
    "[Network]: Properly sent with SHA1 and reply 200, package with UUID: ";
inline constexpr char kNetworkFailedHostnameResolve[] = "[Network]: (!) Failed hostname resolve. ";
inline constexpr char kNetworkFailedOnConnectToEndpoint[] = "[Network]: (!) Failed on connect to endpoint. ";
inline constexpr char kNetworkFailedOnHandshake[] = "[Network]: (!) Failed on handshake. ";
inline constexpr char kNetworkFailedOnWriteToSocket[] = "[Network]: (!) Failed on write to socket. ";
inline constexpr char kNetworkFailedOnHTTPStatus[] = "[Network]: (!) Failed on HTTP status. ";
inline constexpr char kNetworkFailedOnHTTPHeaders[] = "[Network]: (!) Failed on HTTP headers. ";
inline constexpr char kNetworkFailedOnContentBody[] = "[Network]: (!) Failed on content body. ";
inline constexpr char kNetworkFailedToEnsureBackupOfEvents[] =
    "[Network]: (!) Failed to ensure backup of events for client!";
inline constexpr char kNetworkFailedToEnsureBackupOfEventsFor[] =
    "[Network]: (!) Failed to ensure backup of events for client - no platform instance!";
inline constexpr char kNetworkFailedToStoreRefusedPackageNo[] =
    "[Network]: (!) Failed to store refused package - no platform instance!";
inline constexpr char kNetworkFailedToZipTheBinaryEvent[] = "[Network] (!) Failed to zip the binary event list!";
inline constexpr char kNetworkFailedToDecryptHbrAccessToken[] = "[Network] (!) Failed to decrypt hbr_access_token!";
inline constexpr char kNetworkBatchingUUID[] = "[Network]: Batching UUID # ";
inline constexpr char kNetworkPointcutBatchingUUID[] = "[Network]: Pointcut Batching UUID # ";
inline constexpr char kNetworkPackageWithEventUUID[] = "[Network]: Package with event UUID # ";
inline constexpr char kNetworkAddingPriorityEventsToPackageWith[] =
    "[Network]: Adding Priority events to package with UUID: ";
inline constexpr char kNetworkAddingStreamedEventsToPackageWith[] =
    "[Network]: Adding Streamed events to package with UUID: ";
inline constexpr char kNetworkAddingStreamedPointcutEventsToPackage[] =
    "[Network]: Adding Streamed Pointcut events to package with UUID: ";
inline constexpr char kNetworkAddingPriorityPointcutEventsToPackage[] =
    "[Network]: Adding Priority Pointcut events to package with UUID: ";
inline constexpr char kNetworkAddingBatchingPointcutEventsToPackage[] =
    "[Network]: Adding Batching Pointcut events to package with UUID: ";
inline constexpr char kNetworkInputTruncatedWasReportedByTRS[] =
    "[Network]: (!) Input truncated was reported by TRS server!";
inline constexpr char kNetworkInputContentTypeNotSupported[] = "[Network]: (!) Input content type not supported!";
inline constexpr char kNetworkCouldNotDecodeJSONRequest[] = "[Network]: (!) Could not decode JSON request!";
inline constexpr char kNetworkInvalidRequestFormat[] = "[Network]: (!) Invalid request format!";
inline constexpr char kNetworkGameIsNotRegisteredForTracking[] = "[Network]: (!) Game is not registered for tracking!";
inline constexpr char kNetworkGameTrackingIsDisabled[] = "[Network]: (!) Game tracking is disabled!";
inline constexpr char kNetworkInvalidUDIDFormat[] = "[Network]: (!) Invalid UDID format!";
inline constexpr char kNetworkTooManyEventsSent[] = "[Network]: (!) Too many events sent!";
inline constexpr char kNetworkEventContainsTooMuchData[] = "[Network]: (!) Event contains too much data!";
inline constexpr char kNetworkMACAddressIsInvalid[] = "[Network]: (!) MAC address is invalid!";
inline constexpr char kNetworkVTDIDIsInvalid[] = "[Network]: (!) VTDID is invalid!";
inline constexpr char kNetworkTRSUnknownReason[] = "[Network]: (!) TRS - Unknown reason!";
inline constexpr char kNetworkTRSCouldNotConnectToDatabase[] = "[Network]: (!) TRS - Could not connect to database!";
inline constexpr char kNetworkTRSDatabaseError[] = "[Network]: (!) TRS - Database error!";
inline constexpr char kNetworkTRSCSVWriteFailed[] = "[Network]: (!) TRS - CSV write failed!";
inline constexpr char kNetworkHostUnreachable[] = "[Network]: (!) Host unreachable!";
inline constexpr char kNetworkProblemReadingResponseFromBeta[] = "[Network]: (!) Problem reading response from beta!";
inline constexpr char kNetworkTRSVGIVersionRejectedByAdmin[] = "[Network]: (!) TRS - VGI/Version rejected by admin!";
inline constexpr char kNetworkTRSVGIVersionBlockedByAdmin[] =
    "[Network]: (!) TRS - VGI/Version blocked by admin! Stop sending.";
inline constexpr char kNetworkTRSVGIVersionBlockedByAdminStop[] =
    "[Network]: (!) TRS - VGI/Version blocked by admin! Stop sending, erase from device!";
inline constexpr char kNetworkTRSVGIVersionBlockedByAdminDisable[] =
    "[Network]: (!) TRS - VGI/Version blocked by admin! Disable tracking, stop, erase!";
inline constexpr char kNetworkTRSServerIsShuttingDownRetrying[] =
    "[Network]: (!) TRS - Server is shutting down, retrying sending";
inline constexpr char kNetworkTRSBatchStorageRefusedRetryingSending[] =
    "[Network]: (!) TRS - Batch storage refused, retrying sending";
inline constexpr char kNetworkTRSRejectedTheEventsCheckRefused[] =
    "[Network]: (!) TRS - Rejected the events, check Refused*.bin";
inline constexpr char kNetworkTRSRejectedTheHeaders[] = "[Network]: (!) TRS - Rejected the headers";
inline constexpr char kNetworkTRSRejectedThePackageCheckRefused[] =
    "[Network]: (!) TRS - Rejected the package, check Refused*.bin";
inline constexpr char kNetworkTRSTimeHasExpired[] = "[Network]: (!) TRS - Time has expired";
inline constexpr char kNetworkTRSInvalidProtocol[] = "[Network]: (!) TRS - Invalid protocol!";
inline constexpr char kNetworkEmptyDataPassedToNetworkClient[] = "[Network]: (!) Empty data passed to network client!";
inline constexpr char kNetworkTimerHasFiredForCompaction[] = "[Network]: Timer has fired for compaction!";
inline constexpr char kNetworkErrorCodeIs[] = "Error code is: ";
inline constexpr char kNetworkPackageUUID[] = "Package UUID: ";
inline constexpr char kNetworkAsyncHTTPClientPackageNotValidJson[] =
    "[AsyncHTTPClient]: (!) The package content is not a valid json! Json content: ";
inline constexpr char kNetworkAsyncHTTPClientPackageWithoutEvents[] =
    "[AsyncHTTPClient]: (!) The package doesn't have \"events\" field! Json content: ";
inline constexpr char kNetworkAsyncHTTPClientPackageEventsNotArray[] =
    "[AsyncHTTPClient]: (!) The package doesn't contain an array of events! Json content: ";
inline constexpr char kNetworkSocketTimerExpiredWithSocketStatus[] =
    "[Network]: (!) Socket timer expired with socket status: ";

// [AsyncHTTPClient]
inline constexpr char kHttpThePackageDoesNotContainAn[] =
    "[AsyncHTTPClient]: (!) The package doesn't contain an array of events! Json content: ";
inline constexpr char kHttpThePackageDoesNotHaveEvents[] =
    "[AsyncHTTPClient]: (!) The package doesn't have \"events\" field! Json content: ";
inline constexpr char kHttpThePackageContentIsNotA[] =
    "[AsyncHTTPClient]: (!) The package content is not a valid json! Json content: ";

// [Pushing]
inline constexpr char kPushingPriorityUUID[] = "[Pushing]: Priority UUID # ";
inline constexpr char kPushingStreamedUUID[] = "[Pushing]: Streamed UUID # ";
inline constexpr char kPushingBatchingUUID[] = "[Pushing]: Batching UUID # ";
inline constexpr char kPushingPointcutPriorityUUID[] = "[Pushing]: Pointcut Priority UUID # ";
inline constexpr char kPushingPointcutBatchingUUID[] = "[Pushing]: Pointcut Batching UUID # ";
inline constexpr char kPushingPointcutStreamedUUID[] = "[Pushing]: Pointcut Streamed UUID # ";

// [NyraManager]
inline constexpr char kNyraRetrievedTRSFromNYRAAs[] = "[NyraManager]: Retrieved TRS from NYRA as: ";
inline constexpr char kNyraRetrievedDataCenterIdFromNYRA[] = "[NyraManager]: Retrieved Data Center Id from NYRA as: ";
inline constexpr char kNyraRetrievedHbrAccessTokenFromNYRA[] = "[NyraManager]: Retrieved Hbr Access token from NYRA !";
inline constexpr char kNyraNyraTRSRequestInvalidResponseType[] =
    "[NyraManager]: (!) Nyra TRS request : invalid response type, expected string, got: ";
inline constexpr char kNyraNyraHbrAccessTokenRequestCannot[] =
    "[NyraManager]: (!) Nyra hbr_access_token request cannot be initiated, Nyra error code: ";
inline constexpr char kNyraNyraHbrAccessTokenReqestFailed[] =
    "[NyraManager]: (!) Nyra hbr_access_token reqest failed, response code: ";
inline constexpr char kNyraNyraRequestFailedOperationCodeAnd[] =
    "[NyraManager]: (!) Nyra request failed, operation code and response code: ";
inline constexpr char kNyraNyraTRSRequestHasFailedWith[] =
    "[NyraManager]: (!) Nyra TRS request has failed with error code: ";
inline constexpr char kNyraNyraIsNotInitialized[] = "[NyraManager]: (!) Nyra is not initialized";
inline constexpr char kNyraUnsupportedSchemeInTRSUrl[] = "[NyraManager]: (!) Unsupported scheme in TRS URL from Nyra: ";
inline constexpr char kNyraUsingTRSv2ButRetrievedNonTRSv2[] =
    "[NyraManager]: (!) Using TRSv2 but retrieved non TRSv2 URL from Nyra: ";

// [EventList]
// Followed by an access token: through VTOTv3::LogSecret.
inline constexpr char kEventListRetrievedHarborAccessTokenFromNyra[] =
    "[EventList]: Retrieved harbor access_token from Nyra as: ";
inline constexpr char kEventListValidationFailedForKeyValue[] = "[EventList]: (!) Validation failed for key # value: ";

// [Porting]
inline constexpr char kPortingFailedInNyraSecureStorageManagerWithStorageErrors[] =
    "[Porting]: (!) Failed in Nyra SecureStorageManager with StorageErrors value: ";

// [DNSClient]
inline constexpr char kDnsDNSResolveFailedOnServer[] = "[DNSClient]: DNS resolve failed on server: ";
inline constexpr char kDnsDNSFailedToConnectOnEndpoint[] = "[DNSClient]: DNS failed to connect on endpoint on server: ";

// [GeoLocation]
inline constexpr char kGeoLocationFailedForPackageUUID[] = "[GeoLocation]: Failed for package UUID: ";
inline constexpr char kGeoLocationWithStatus[] = " with status: ";

// [FS]
inline constexpr char kFsFileFailedToRename[] = "[FS]: Failed to rename!";
inline constexpr char kFsFileFailedToRemove[] = "[FS]: Failed to remove!";

// The QA TCP server
inline constexpr char kTcpServerOpenFailed[] = "[TCPServer]: (!) Failed to start server for Quorirn, on open!";
inline constexpr char kTcpServerSetOptionFailed[] =
    "[TCPServer]: (!) Failed to start server for Quorirn, on set_option!";
inline constexpr char kTcpServerBindFailed[] = "[TCPServer]: (!) Failed to start server for Quorirn, on bind!";
inline constexpr char kTcpServerListenFailed[] = "[TCPServer]: (!) Failed to start server for Quorirn, on listen!";
inline constexpr char kNetworkTcpPortOpened[] = "[Network]: TCP port for Quorrin was opened on: ";

}  // namespace msg
}  // namespace vtotv3
